// The page of the suite: it offers the four programs, runs the chosen one
// (a WebAssembly module built from the same sources as the Linux programs),
// and gives its user what a Linux terminal and desktop would: an 80 x 25
// terminal drawn by xterm.js, a 640 x 480 canvas, a speaker, and the files the
// program wrote, to download when it ends.  On a touch screen the keys the
// program uses are buttons too.  Each run has a history entry of its own, so
// that the browser's Back leaves it as the page's own control does.
//
// The module talks to the page only through `piHost` (below): bytes for the
// terminal, keys, the frame, tones, the clock and the end of the run.
import { Terminal } from './xterm/xterm.mjs';

// The PC's 16 colours, in the terminal's order (black, red, green, brown,
// blue, magenta, cyan, light grey, then the bright ones).
const pcPalette = ['#000000', '#AA0000', '#00AA00', '#AA5500', '#0000AA', '#AA00AA', '#00AAAA', '#AAAAAA',
                   '#555555', '#FF5555', '#55FF55', '#FFFF55', '#5555FF', '#FF55FF', '#55FFFF', '#FFFFFF'];

// ---- the language -----------------------------------------------------------

// The page and its programs speak Polish or English: `?lang=pl` or `?lang=en`
// in the address chooses, else the first of the browser's languages that is
// one of them, else Polish.  A program gets it through its environment, as on
// Linux: set in both languages, since emscripten's own LANG would follow the
// browser's first language rather than the page's.
const languages = {
  pl: { LANG: 'pl_PL.UTF-8', LANGUAGE: 'pl' },
  en: { LANG: 'en_US.UTF-8', LANGUAGE: 'en' },
};

function chooseLanguage() {
  const asked = new URLSearchParams(location.search).get('lang')?.toLowerCase();
  if (Object.hasOwn(languages, asked ?? '')) return asked;
  for (const tag of navigator.languages ?? [navigator.language]) {
    const language = tag.toLowerCase().split('-')[0];
    if (Object.hasOwn(languages, language)) return language;
  }
  return 'pl';
}
const language = chooseLanguage();

// index.html is written in Polish; its texts in English, by the names in
// their data-text (the text) and data-label (the name for screen readers).
const englishPage = {
  title: 'Four ways to π',
  choose: 'Choose a program with the keys 1–4, with Tab and Enter, or with a tap.',
  polygon: 'doubling the sides of an inscribed polygon',
  bounds: 'inscribed and circumscribed polygons, bounds from below and from above',
  variant: 'Variant',
  printer: 'printer copy',
  quadrature: 'six quadratures of the quarter circle',
  montecarlo: 'random points in a square with a circle',
  'last-run': 'The previous run',
  leave: 'Stop and return to the choice',
  again: 'Run again',
  back: 'Back to the choice',
  terminal: "the program's terminal",
  graphics: "the program's graphics screen",
  keys: "the program's keys",
};

if (language === 'en') {
  document.documentElement.lang = 'en';
  for (const element of document.querySelectorAll('[data-text]')) element.textContent = englishPage[element.dataset.text];
  for (const element of document.querySelectorAll('[data-label]')) {
    element.setAttribute('aria-label', englishPage[element.dataset.label]);
  }
}

// The texts the page writes as it goes.
const said = {
  pl: {
    keyLabels: { space: 'Spacja' },
    keyNames: { space: 'spacja', f1: 'F1, pomoc', backspace: 'Backspace, usuwa ostatni znak',
                break: 'Ctrl-C, przerwanie programu' },
    tapToStop: 'Dotknięcie obrazu zatrzymuje losowanie, następne kończy program.',
    keyToStop: 'Klawisz z literą zatrzymuje losowanie, następny kończy program.',
    breakStops: ' Ctrl-C przerywa.',
    tapToType: 'Dotknij terminala, by pisać.',
    breakEnds: 'Ctrl-C przerywa program.',
    aborted: (what) => `przerwany: ${what}`,
    noAnswer: 'nie odpowiadał',
    failed: (failure) => `Program nie mógł działać dalej: ${failure}`,
    ended: (code) => `Program zakończył się z kodem wyjścia ${code}.`,
    fileKinds: { 'drukarka.txt': 'kopia wydruku, ' },
    download: (name, kind, size) => `Pobierz ${name} (${kind}${size} B)`,
  },
  en: {
    keyLabels: { space: 'Space' },
    keyNames: { space: 'space', f1: 'F1, help', backspace: 'Backspace, deletes the last character',
                break: 'Ctrl-C, breaks the program off' },
    tapToStop: 'A tap on the picture stops the sampling, the next one ends the program.',
    keyToStop: 'A key with a letter stops the sampling, the next one ends the program.',
    breakStops: ' Ctrl-C breaks off.',
    tapToType: 'Tap the terminal to type.',
    breakEnds: 'Ctrl-C breaks the program off.',
    aborted: (what) => `aborted: ${what}`,
    noAnswer: 'did not answer',
    failed: (failure) => `The program could not go on: ${failure}`,
    ended: (code) => `The program ended with exit code ${code}.`,
    fileKinds: { 'drukarka.txt': 'the printed copy, ' },
    download: (name, kind, size) => `Download ${name} (${kind}${size} B)`,
  },
}[language];

// ---- the programs -----------------------------------------------------------

// The keys the programs use, as buttons for a touch screen: each sends what
// the physical key sends, the bytes of the terminal (as xterm.js sends them)
// or the key event of the canvas (`key` as KeyboardEvent.key names it).
// Their labels and names are the keys' own where `said` has none.
const screenKeys = {
  space: { key: ' ', bytes: ' ' },
  escape: { key: 'Escape', bytes: '\x1b', label: 'Esc', name: 'Escape' },
  f1: { key: 'F1', bytes: '\x1bOP', label: 'F1' },
  enter: { key: 'Enter', bytes: '\r', label: 'Enter', name: 'Enter' },
  backspace: { key: 'Backspace', bytes: '\x7f', label: '⌫' },
  break: { key: 'c', ctrl: true, bytes: '\x03', label: 'Ctrl-C' },
};

// `typing`: the program reads lines, so a tap on the terminal brings up the
// system's keyboard.
const programs = {
  pi_polygon: { graphics: false, keys: ['space', 'escape'] },
  pi_bounds: { graphics: false, keys: ['space', 'f1', 'escape'] },
  pi_quadrature: { graphics: false, typing: true, keys: ['enter', 'backspace', 'escape', 'break'] },
  pi_montecarlo: { graphics: true, keys: ['break'] },
};

// A touch screen gets the programs' keys as buttons.
const touchScreen = () => matchMedia('(any-pointer: coarse)').matches;

const $ = (id) => document.getElementById(id);

// The display's refresh interval, as the page's animation frames come:
// the median of the first few, 1/60 s until they are known.
const display = { intervalMs: 1000 / 60 };
{
  const times = [];
  const measure = (time) => {
    times.push(time);
    if (times.length < 12) { requestAnimationFrame(measure); return; }
    const gaps = times.slice(1).map((t, i) => t - times[i]).sort((a, b) => a - b);
    display.intervalMs = Math.min(50, Math.max(4, gaps[Math.floor(gaps.length / 2)]));
  };
  requestAnimationFrame(measure);
}
const yieldChannel = new MessageChannel();
// `run`: the latest run, going on or ended; `last`: what it was started with.
const page = { run: null, last: null, term: null };

// ---- the terminal -----------------------------------------------------------

// The terminal's font at most, and at least, in CSS pixels.
const terminalFontPx = { largest: 16, smallest: 4 };

function makeTerminal() {
  const [black, red, green, yellow, blue, magenta, cyan, white,
         brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite] =
    pcPalette;
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, convertEol: false, cursorBlink: true,
    fontFamily: 'monospace', fontSize: terminalFontPx.largest, drawBoldTextInBrightColors: true,
    theme: { background: '#000000', foreground: '#AAAAAA', cursor: '#AAAAAA',
             black, red, green, yellow, blue, magenta, cyan, white,
             brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite },
  });
  term.open($('terminal'));
  // A tap on the terminal gives it the keys (and on a phone the system's keyboard).
  $('terminal').addEventListener('click', () => term.focus());
  return term;
}

// The font as large as lets the 80 columns fit the page's width, chosen
// again when the width changes (a phone turned on its side).
function fitTerminal(term) {
  const box = $('terminal');
  const style = getComputedStyle(box);
  const room = $('run').clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const width = () => box.querySelector('.xterm-screen').getBoundingClientRect().width;
  const quarter = (px) => Math.max(terminalFontPx.smallest, Math.min(terminalFontPx.largest, Math.floor(px * 4) / 4));
  let size = term.options.fontSize;
  size = quarter(size * room / width());
  term.options.fontSize = size;
  // The glyphs' widths do not grow quite in proportion: a step down while it overflows.
  while (width() > room && size > terminalFontPx.smallest) term.options.fontSize = size = quarter(size - 0.25);
}

// The terminal's text, row by row, for the tests.
function terminalRows(term) {
  const rows = [];
  for (let i = 0; i < term.rows; ++i) rows.push(term.buffer.active.getLine(i)?.translateToString(true) ?? '');
  return rows;
}

// ---- the speaker ------------------------------------------------------------

// Web Audio may start only after a user gesture; until then tones are silent.
const speaker = {
  context: null, oscillator: null, played: [],
  unlock() {
    if (!this.context) this.context = new AudioContext();
    if (this.context.state === 'suspended') this.context.resume();
  },
  on(hz) {
    if (!this.context || this.context.state !== 'running') return false;
    this.off();
    const gain = this.context.createGain();
    gain.gain.value = 0.15;
    gain.connect(this.context.destination);
    this.oscillator = this.context.createOscillator();
    this.oscillator.type = 'square';
    this.oscillator.frequency.value = hz;
    this.oscillator.connect(gain);
    this.oscillator.start();
    this.played.push(hz);
    return true;
  },
  off() {
    if (this.oscillator) this.oscillator.stop();
    this.oscillator = null;
  },
};
for (const event of ['keydown', 'pointerdown']) window.addEventListener(event, () => speaker.unlock(), true);

// ---- one run ----------------------------------------------------------------

// A queue that the module awaits: bytes typed into the terminal, or events of
// the graphics window.
class Waiting {
  constructor() { this.items = []; this.wake = null; }
  push(item) {
    this.items.push(item);
    this.wakeUp();
  }
  wakeUp() {
    if (this.wake) { const wake = this.wake; this.wake = null; wake(); }
  }
  // Resolves when something comes or `ms` pass (ms < 0: no time limit).
  wait(ms) {
    if (this.items.length > 0 || ms === 0) return Promise.resolve();
    return new Promise((resolve) => {
      let timer = null;
      this.wake = () => { if (timer) clearTimeout(timer); resolve(); };
      if (ms > 0) timer = setTimeout(() => { this.wake = null; resolve(); }, ms);
    });
  }
}

// Standard output and error reach the terminal as on Linux after the
// program has given the terminal back: every line feed as CR LF.
class StandardStreams {
  constructor(term) { this.term = term; this.bytes = []; }
  put(byte) {
    if (byte === 10) this.bytes.push(13);
    this.bytes.push(byte);
    if (this.bytes.length === 1) queueMicrotask(() => this.flush());
  }
  flush() {
    if (this.bytes.length === 0) return;
    this.term.write(Uint8Array.from(this.bytes));
    this.bytes = [];
  }
}

// The address of a run, and of the choice: `?seed=N` and `?lang=` stay with
// the page.
function addressOf(name, args) {
  const query = new URLSearchParams();
  if (name) {
    query.set('program', name);
    if (args.length > 0) query.set('args', args.join(' '));
  }
  const kept = new URLSearchParams(location.search);
  for (const setting of ['seed', 'lang']) {
    if (kept.get(setting) !== null) query.set(setting, kept.get(setting));
  }
  const text = query.toString().replaceAll('+', '%20');
  return location.pathname + (text ? `?${text}` : '');
}

// `entry`: 'push' gives the run a history entry of its own above the
// choice's, 'replace' takes the current one (a run started again).
function startRun(name, args, entry) {
  const program = programs[name];
  if (!program) { history.replaceState({ view: 'choice' }, '', addressOf(null)); return showChoice(); }
  const state = { view: 'run', name, args };
  if (entry === 'push') history.pushState(state, '', addressOf(name, args));
  else history.replaceState(state, '', addressOf(name, args));
  if (page.run && !page.run.ended) abandonRun(page.run);
  revokeFiles(page.run);
  $('choice').hidden = true;
  $('end').hidden = true;
  $('run').hidden = false;
  $('leave').hidden = false;
  const title = [name, ...args].join(' ');
  $('run-title').textContent = title;
  page.last = { name, args };

  if (!page.term) page.term = makeTerminal();
  const term = page.term;
  term.reset();
  const graphics = $('graphics');
  graphics.hidden = !program.graphics;
  $('terminal').hidden = program.graphics;
  const touch = touchScreen();
  const hint = $('run-hint');
  hint.textContent = hintFor(program, touch);
  hint.hidden = hint.textContent === '';

  const run = { name, title, input: new Waiting(), windowEvents: new Waiting(), breakRequested: false, ended: false,
                term, graphics, streams: new StandardStreams(term), frame: null, module: null, leftAlt: false };
  page.run = run;
  const encoder = new TextEncoder();
  run.typed = (text) => {
    if (run.ended) return;
    for (const byte of encoder.encode(text)) {
      if (byte === 3) { run.breakRequested = true; run.input.wakeUp(); } else run.input.push(byte);
    }
  };
  run.dataListener = term.onData(run.typed);
  showScreenKeys(run, program, touch);
  if (program.graphics) {
    const context = $('frame').getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, 640, 480);
    layOutGraphics();
    graphics.onkeydown = (event) => {
      event.preventDefault();
      if (event.code === 'AltLeft') run.leftAlt = true;
      // Only the left Alt is Alt: the right one (AltGr) types national letters.
      const altGraph = event.getModifierState('AltGraph');
      windowKey(run, { key: event.key, ctrl: event.ctrlKey && !altGraph, alt: run.leftAlt && !altGraph,
                       shift: event.shiftKey });
    };
    graphics.onkeyup = (event) => { if (event.code === 'AltLeft') run.leftAlt = false; };
    graphics.onblur = () => { run.leftAlt = false; };
    // A tap is a key with a character, as Space is.
    graphics.onclick = (event) => {
      if (event.pointerType === 'touch' || event.pointerType === 'pen') windowKey(run, { key: ' ' });
    };
    graphics.focus();
    drawFrames(run);
  } else {
    fitTerminal(term);
    // The system's keyboard of a phone or tablet comes up only for a program
    // that reads lines; a keyboard of its own types into every program.
    term.textarea.inputMode = program.typing ? 'text' : 'none';
    term.focus();
  }
  window.piHost = makeHost(run);
  loadModule(name).then((create) => {
    if (run.ended) return null;
    return create({
      piHost: window.piHost, noInitialRun: true, thisProgram: name,
      preRun: [(module) => {
        Object.assign(module.ENV, languages[language]);
        module.FS.init(() => null, (byte) => run.streams.put(byte), (byte) => run.streams.put(byte));
      }],
      print: () => {}, printErr: (line) => console.warn(name, line),
      onAbort: (what) => endRun(run, null, said.aborted(what)),
      // exit() before the first wait (an option the program does not know,
      // --help) ends the run at once.
      quit: (code, toThrow) => { endRun(run, code, null); throw toThrow; },
    });
  }).then((module) => {
    if (!module || run.ended) return undefined;
    run.module = module;
    return module.ccall('main', 'number', ['number', 'number'], [args.length + 1, argumentWords(module, [name, ...args])],
                        { async: true });
  }).then((code) => {
    // main has returned: the end actions run, then the module tells the page.
    if (code !== undefined && !run.ended) run.module._pi_end_program(code);
  }).catch((error) => {
    if (error?.name === 'ExitStatus') endRun(run, error.status, null);
    else endRun(run, null, String(error));
  });
}

// What the run view says of the keys, while the program runs; on a touch
// screen the break key is there only where it has a button.
function hintFor(program, touch) {
  const breakKey = !touch || program.keys.includes('break');
  if (program.graphics) {
    return (touch ? said.tapToStop : said.keyToStop) + (breakKey ? said.breakStops : '');
  }
  return [touch && program.typing ? said.tapToType : '', breakKey ? said.breakEnds : '']
    .filter((text) => text).join(' ');
}

// A key event of the canvas, as the module takes it.
function windowKey(run, { key, ctrl = false, alt = false, shift = false }) {
  if (!run.ended) run.windowEvents.push({ key, ctrl, alt, shift });
}

// The running program's keys as buttons, on a touch screen.
function showScreenKeys(run, program, touch) {
  const row = $('screen-keys');
  row.replaceChildren();
  row.hidden = !touch;
  if (!touch) return;
  for (const id of program.keys) {
    const key = screenKeys[id];
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = key.key;
    if (key.ctrl) button.dataset.ctrl = 'true';
    button.textContent = said.keyLabels[id] ?? key.label;
    button.setAttribute('aria-label', said.keyNames[id] ?? key.name);
    // The terminal keeps the focus, and a phone its keyboard.
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', () => {
      if (program.graphics) windowKey(run, key);
      else run.typed(key.bytes);
    });
    row.appendChild(button);
  }
}

// argv in the module's memory: the words, then a null pointer.
function argumentWords(module, words) {
  const argv = module._malloc(4 * (words.length + 1));
  words.forEach((word, i) => {
    const size = module.lengthBytesUTF8(word) + 1;
    const text = module._malloc(size);
    module.stringToUTF8(word, text, size);
    module.HEAPU32[(argv >> 2) + i] = text;
  });
  module.HEAPU32[(argv >> 2) + words.length] = 0;
  return argv;
}

// What the module may ask of the page.
function makeHost(run) {
  return {
    // Terminal output: the bytes a Linux terminal would get.
    write(bytes) { if (page.run === run) { run.streams.flush(); run.term.write(bytes); } },
    // Waits until input or a break comes, or `ms` pass (-1: no limit).
    waitForInput(ms) { return run.breakRequested ? Promise.resolve() : run.input.wait(ms); },
    // The next typed byte, -1 for none.
    takeInput() { return run.input.items.length === 0 ? -1 : run.input.items.shift(); },
    takeBreak() { const b = run.breakRequested; run.breakRequested = false; return b; },
    // The graphics window's key events.
    waitForWindowEvent(ms) {
      if (ms !== 0) run.windowWaits = (run.windowWaits ?? 0) + 1;
      return run.windowEvents.wait(ms);
    },
    takeWindowEvent() { return run.windowEvents.items.shift() ?? null; },
    // The picture: `width` x `height` RGBA pixels at `pointer` in the module's
    // memory, unchanged until the next one; drawn at the display's next refresh.
    present(pointer, width, height) {
      run.frame = { pointer, width, height, dirty: true };
    },
    // A moment for the page to draw and to take keys, as short as the browser allows.
    yieldNow() { return new Promise((resolve) => { yieldChannel.port1.onmessage = () => resolve(); yieldChannel.port2.postMessage(0); }); },
    toneOn(hz) { return page.run === run && speaker.on(hz); },
    toneOff() { speaker.off(); },
    now() { return performance.now(); },
    frameIntervalMs() { return display.intervalMs; },
    // The time of day the Monte Carlo generator is seeded from; `?seed=N` in the
    // page's address gives the fields that make the generator's state N.
    timeOfDay() {
      const seed = new URLSearchParams(location.search).get('seed');
      if (seed !== null) {
        const state = Number(seed) >>> 0;
        return { hour: (state >>> 8) & 0xFF, minute: state & 0xFF, second: state >>> 24, hundredths: (state >>> 16) & 0xFF };
      }
      const now = new Date();
      return { hour: now.getHours(), minute: now.getMinutes(), second: now.getSeconds(),
               hundredths: Math.floor(now.getMilliseconds() / 10) };
    },
    // The run has ended with this exit code (the end actions have run).
    ended(code) { endRun(run, code, null); },
  };
}

// ---- pi_montecarlo's screen -------------------------------------------------

// The parts of the 640 x 480 picture that a small screen shows apart: the
// square with its circle, and the labels with the four figures (from the text
// column at x = 478, the rows of the five labels and values).
const square = { x: 0, y: 0, width: 480, height: 480 };
const figures = { x: 478, y: 21, width: 162, height: 150 };
const partsGap = 12;
// The square's side at the least, in CSS pixels, however small the window.
const smallestSquare = 120;
// The page's height besides the picture at a scale above 1: the title, the
// keys, the hint.
const graphicsReserveHeight = 160;

// The whole picture where it fits the window, at the largest whole-number
// scale that fits; otherwise the square as large as fits (smoothly below 1)
// with the figures beside it, or below it where that shows the square
// larger: the figures at twice their size where they fit so, else at theirs.
function layOutGraphics() {
  const graphics = $('graphics');
  const room = $('run').clientWidth;
  const height = window.innerHeight - 2 * parseFloat(getComputedStyle(document.querySelector('main')).paddingTop);
  const show = (canvas, part, scale) => {
    canvas.style.width = `${part.width * scale}px`;
    canvas.style.height = `${part.height * scale}px`;
    canvas.classList.toggle('smooth', !Number.isInteger(scale));
  };
  graphics.style.gap = `${partsGap}px`;
  if (room >= 640 && height >= 480) {
    graphics.dataset.layout = 'whole';
    const fits = Math.floor(Math.min(room / 640, (window.innerHeight - graphicsReserveHeight) / 480));
    show($('frame'), { width: 640, height: 480 }, Math.max(1, fits));
    return;
  }
  // The square's side in pixels, and the figures' scale, each way.
  const largest = Math.min(square.width, height);
  const besideScale = largest + partsGap + 2 * figures.width <= room ? 2 : 1;
  const beside = Math.min(largest, room - partsGap - besideScale * figures.width);
  const belowScale = Math.max(1, Math.min(2, Math.floor(room / figures.width)));
  const below = Math.min(square.width, room, height - partsGap - belowScale * figures.height);
  const side = Math.max(beside, below, smallestSquare);
  graphics.dataset.layout = beside >= below ? 'beside' : 'below';
  show($('picture'), square, side / square.width);
  show($('figures'), figures, beside >= below ? besideScale : belowScale);
  drawParts();
}

// The two parts of the picture, from the whole one.
function drawParts() {
  for (const [canvas, part] of [[$('picture'), square], [$('figures'), figures]]) {
    canvas.getContext('2d').drawImage($('frame'), part.x, part.y, part.width, part.height, 0, 0, part.width, part.height);
  }
}

window.addEventListener('resize', () => {
  const run = page.run;
  if (!run || $('run').hidden) return;
  if (run.graphics.hidden) fitTerminal(run.term);
  else layOutGraphics();
});

// The latest picture, drawn once per display refresh while the run lasts.
function drawFrames(run) {
  const draw = () => {
    const frame = run.frame;
    if (frame?.dirty && run.module) {
      frame.dirty = false;
      const bytes = new Uint8ClampedArray(run.module.HEAPU8.buffer, frame.pointer, frame.width * frame.height * 4);
      $('frame').getContext('2d').putImageData(new ImageData(bytes, frame.width, frame.height), 0, 0);
      if (run.graphics.dataset.layout !== 'whole') drawParts();
      run.framesDrawn = (run.framesDrawn ?? 0) + 1;
    }
    if ((!run.ended || frame?.dirty) && page.run === run) requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
}

// A program's module: its script, loaded once (the single-file page has
// them all in it already).
const loaded = {};
function loadModule(name) {
  const factory = `create_${name}`;
  if (!loaded[name]) {
    loaded[name] = window[factory] ? Promise.resolve(window[factory]) : new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `${name}.js`;
      script.onload = () => resolve(window[factory]);
      script.onerror = () => reject(new Error(`${name}.js could not be loaded`));
      document.head.appendChild(script);
    });
  }
  return loaded[name];
}

function endRun(run, code, failure) {
  if (run.ended) return;
  run.ended = true;
  clearTimeout(run.leaveTimer);
  run.streams.flush();
  run.dataListener.dispose();
  if (page.run === run) speaker.off();
  // The end is shown once the terminal has drawn all that the program wrote.
  run.term.write('', () => showEnd(run, code, failure));
}

// A run that another replaces before it has ended: it takes no more keys
// and its module is left where it is.
function abandonRun(run) {
  run.ended = true;
  clearTimeout(run.leaveTimer);
  run.dataListener.dispose();
  speaker.off();
}

// ---- leaving a run ----------------------------------------------------------

// How long a program has to take the break before the page leaves it.
const leaveTimeoutMs = 3000;

// The page's control, and the browser's Back (the run's history entry goes),
// end the program as the break key does and return to the choice, which then
// offers the files written so far.
function leaveRun() {
  const run = page.run;
  if (!run || run.ended) { showChoice(); return; }
  run.leaving = true;
  run.breakRequested = true;
  run.input.wakeUp();
  run.windowEvents.wakeUp();
  // A module that cannot take it (not started yet, or stopped without a word)
  // is left where it is.
  run.leaveTimer = setTimeout(() => endRun(run, null, said.noAnswer), leaveTimeoutMs);
}

function goBack() {
  if (history.state?.view === 'run') history.back();
  else leaveRun();
}

window.addEventListener('popstate', (event) => {
  if (event.state?.view === 'run') {
    // Forward to a run that was left: it is not started again.
    history.replaceState({ view: 'choice' }, '', addressOf(null));
    showChoice();
    return;
  }
  leaveRun();
});

// ---- the end ----------------------------------------------------------------

function statusOf(code, failure) {
  return failure ? said.failed(failure) : said.ended(code);
}

function showEnd(run, code, failure) {
  run.status = statusOf(code, failure);
  run.files = {};
  for (const path of ['/ipi.dat', '/drukarka.txt']) {
    let bytes = null;
    try { bytes = run.module?.FS.readFile(path); } catch { bytes = null; }
    if (bytes) run.files[path.slice(1)] = { bytes, url: URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' })) };
  }
  run.exitCode = code;
  run.endShown = true;
  if (page.run !== run) return;
  $('leave').hidden = true;
  $('screen-keys').hidden = true;
  $('run-hint').hidden = true;
  if (run.leaving) {
    showChoice();
    return;
  }
  $('end-status').textContent = run.status;
  listFiles(run, $('downloads'));
  $('end').hidden = false;
  $('again').focus();
}

// The links that download the files the run left.
function listFiles(run, list) {
  list.replaceChildren();
  for (const [name, file] of Object.entries(run?.files ?? {})) {
    const link = document.createElement('a');
    link.href = file.url;
    link.download = name;
    // What a file is, besides its name.
    link.textContent = said.download(name, said.fileKinds[name] ?? '', file.bytes.length);
    const item = document.createElement('li');
    item.appendChild(link);
    list.appendChild(item);
  }
}

function revokeFiles(run) {
  for (const file of Object.values(run?.files ?? {})) URL.revokeObjectURL(file.url);
}

// ---- the choice -------------------------------------------------------------

function argumentsFor(name) {
  if (name !== 'pi_bounds') return [];
  const args = ['--variant', $('bounds-variant').value];
  if ($('bounds-printer').checked) args.push('--printer', '/drukarka.txt');
  return args;
}

function showChoice() {
  $('run').hidden = true;
  $('end').hidden = true;
  $('choice').hidden = false;
  const run = page.run;
  // The run just left, or ended, and its files.
  $('last-run').hidden = !run?.endShown;
  if (run?.endShown) {
    $('last-status').textContent = `${run.title}: ${run.status}`;
    listFiles(run, $('last-downloads'));
  }
  const button = document.querySelector(`.programs button[data-program="${page.last?.name}"]`);
  (button ?? document.querySelector('.programs button')).focus();
}

for (const button of document.querySelectorAll('.programs button')) {
  button.addEventListener('click', () => startRun(button.dataset.program, argumentsFor(button.dataset.program), 'push'));
}
// The key that picks a program is the page's: it does not reach the program.
document.addEventListener('keydown', (event) => {
  if ($('choice').hidden || event.target.tagName === 'SELECT') return;
  if (event.ctrlKey || event.altKey || event.metaKey) return;
  const index = '1234'.indexOf(event.key);
  if (index < 0) return;
  event.preventDefault();
  document.querySelectorAll('.programs button')[index].click();
});
$('again').addEventListener('click', () => startRun(page.last.name, page.last.args, 'replace'));
$('back').addEventListener('click', goBack);
$('leave').addEventListener('click', goBack);

// For the tests: the terminal's rows and the state of the run.
window.piPage = {
  rows: () => (page.term ? terminalRows(page.term) : []),
  cursor: () => (page.term ? [page.term.buffer.active.cursorX + 1, page.term.buffer.active.cursorY + 1] : null),
  exitCode: () => page.run?.exitCode,
  // The run has ended and the page shows its end (or the choice, when it was left).
  ended: () => page.run?.endShown ?? false,
  frame: () => (page.run ? $('frame').getContext('2d').getImageData(0, 0, 640, 480).data : null),
  framesDrawn: () => page.run?.framesDrawn ?? 0,
  // Web Audio's state, and the tones sounded so far (their frequencies).
  audio: () => speaker.context?.state ?? 'none',
  tones: () => [...speaker.played],
  // The graphics program waits for a key (it has stopped its sampling) and
  // the canvas shows its latest frame.
  waitingWithFrameShown: () => (page.run?.windowWaits ?? 0) > 0 && !(page.run?.frame?.dirty ?? true),
  // The size of a file of the running program, -1 while it has none.
  fileSize: (name) => { try { return page.run.module.FS.stat(`/${name}`).size; } catch { return -1; } },
  // The files the run left, by name, as arrays of bytes.
  files: () => Object.fromEntries(Object.entries(page.run?.files ?? {}).map(([name, file]) => [name, Array.from(file.bytes)])),
};

const query = new URLSearchParams(location.search);
history.replaceState({ view: 'choice' }, '', addressOf(null));
if (query.get('program')) {
  // Started from the address: Back still leads to the choice.
  const args = (query.get('args') ?? '').split(' ').filter((word) => word.length > 0);
  startRun(query.get('program'), args, 'push');
} else {
  showChoice();
}
