// The page of the suite: it offers the four programs, runs the chosen one
// (a WebAssembly module built from the same sources as the Linux programs),
// and gives its user what a Linux terminal and desktop would: an 80 x 25
// terminal drawn by xterm.js, a 640 x 480 canvas, a speaker, and the files the
// program wrote, to download when it ends.
//
// The module talks to the page only through `piHost` (below): bytes for the
// terminal, keys, the frame, tones, the clock and the end of the run.
import { Terminal } from './xterm/xterm.mjs';

// The PC's 16 colours, in the terminal's order (black, red, green, brown,
// blue, magenta, cyan, light grey, then the bright ones).
const pcPalette = ['#000000', '#AA0000', '#00AA00', '#AA5500', '#0000AA', '#AA00AA', '#00AAAA', '#AAAAAA',
                   '#555555', '#FF5555', '#55FF55', '#FFFF55', '#5555FF', '#FF55FF', '#55FFFF', '#FFFFFF'];

const programs = {
  pi_polygon: { title: 'pi_polygon', graphics: false },
  pi_bounds: { title: 'pi_bounds', graphics: false },
  pi_quadrature: { title: 'pi_quadrature', graphics: false },
  pi_montecarlo: { title: 'pi_montecarlo', graphics: true },
};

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
const page = { run: null, last: null };

// ---- the terminal -----------------------------------------------------------

function makeTerminal() {
  const [black, red, green, yellow, blue, magenta, cyan, white,
         brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite] =
    pcPalette;
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 0, convertEol: false, cursorBlink: true,
    fontFamily: 'monospace', fontSize: 16, drawBoldTextInBrightColors: true,
    theme: { background: '#000000', foreground: '#AAAAAA', cursor: '#AAAAAA',
             black, red, green, yellow, blue, magenta, cyan, white,
             brightBlack, brightRed, brightGreen, brightYellow, brightBlue, brightMagenta, brightCyan, brightWhite },
  });
  term.open($('terminal'));
  return term;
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

function startRun(name, args) {
  const program = programs[name];
  if (!program) return showChoice();
  $('choice').hidden = true;
  $('end').hidden = true;
  $('run').hidden = false;
  $('run-title').textContent = [name, ...args].join(' ');
  page.last = { name, args };

  if (!page.term) page.term = makeTerminal();
  const term = page.term;
  term.reset();
  const canvas = $('graphics');
  canvas.hidden = !program.graphics;
  $('terminal').hidden = program.graphics;
  $('run-hint').textContent = program.graphics
    ? 'Klawisz z litera zatrzymuje losowanie, nastepny konczy program. Ctrl-C przerywa.'
    : 'Ctrl-C przerywa program.';

  const run = { name, input: new Waiting(), windowEvents: new Waiting(), breakRequested: false, ended: false,
                term, canvas, streams: new StandardStreams(term), frame: null, module: null, leftAlt: false };
  page.run = run;
  const encoder = new TextEncoder();
  run.dataListener = term.onData((text) => {
    if (run.ended) return;
    for (const byte of encoder.encode(text)) {
      if (byte === 3) { run.breakRequested = true; run.input.wakeUp(); } else run.input.push(byte);
    }
  });
  if (program.graphics) {
    fitCanvas(canvas);
    const context = canvas.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    canvas.onkeydown = (event) => {
      event.preventDefault();
      if (event.code === 'AltLeft') run.leftAlt = true;
      if (run.ended) return;
      // Only the left Alt is Alt: the right one (AltGr) types national letters.
      const altGraph = event.getModifierState('AltGraph');
      run.windowEvents.push({ key: event.key, ctrl: event.ctrlKey && !altGraph, alt: run.leftAlt && !altGraph,
                              shift: event.shiftKey });
    };
    canvas.onkeyup = (event) => { if (event.code === 'AltLeft') run.leftAlt = false; };
    canvas.onblur = () => { run.leftAlt = false; };
    canvas.focus();
    drawFrames(run);
  } else {
    term.focus();
  }
  window.piHost = makeHost(run);
  loadModule(name).then((create) => create({
    piHost: window.piHost, noInitialRun: true, thisProgram: name,
    preRun: [(module) => module.FS.init(() => null, (byte) => run.streams.put(byte), (byte) => run.streams.put(byte))],
    print: () => {}, printErr: (line) => console.warn(name, line),
    onAbort: (what) => endRun(run, null, `przerwany: ${what}`),
    // exit() before the first wait (an option the program does not know,
    // --help) ends the run at once.
    quit: (code, toThrow) => { endRun(run, code, null); throw toThrow; },
  })).then((module) => {
    run.module = module;
    return module.ccall('main', 'number', ['number', 'number'], [args.length + 1, argumentWords(module, [name, ...args])],
                        { async: true });
  }).then((code) => {
    // main has returned: the end actions run, then the module tells the page.
    if (!run.ended) run.module._pi_end_program(code);
  }).catch((error) => {
    if (error?.name === 'ExitStatus') endRun(run, error.status, null);
    else endRun(run, null, String(error));
  });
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
    write(bytes) { run.streams.flush(); run.term.write(bytes); },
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
    toneOn(hz) { return speaker.on(hz); },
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

// The largest whole-number scale of the picture that fits the window, kept
// when the window changes.
window.addEventListener('resize', () => { if (page.run && !$('graphics').hidden) fitCanvas($('graphics')); });
function fitCanvas(canvas) {
  const scale = Math.max(1, Math.floor(Math.min((window.innerWidth - 40) / 640, (window.innerHeight - 160) / 480)));
  canvas.style.width = `${640 * scale}px`;
  canvas.style.height = `${480 * scale}px`;
}

// The latest picture, drawn once per display refresh while the run lasts.
function drawFrames(run) {
  const draw = () => {
    const frame = run.frame;
    if (frame?.dirty) {
      frame.dirty = false;
      const bytes = new Uint8ClampedArray(run.module.HEAPU8.buffer, frame.pointer, frame.width * frame.height * 4);
      run.canvas.getContext('2d').putImageData(new ImageData(bytes, frame.width, frame.height), 0, 0);
      run.framesDrawn = (run.framesDrawn ?? 0) + 1;
    }
    if (!run.ended || frame?.dirty) requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
}

const loaded = {};
function loadModule(name) {
  if (!loaded[name]) {
    loaded[name] = new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = `${name}.js`;
      script.onload = () => resolve(window[`create_${name}`]);
      script.onerror = () => reject(new Error(`${name}.js could not be loaded`));
      document.head.appendChild(script);
    });
  }
  return loaded[name];
}

function endRun(run, code, failure) {
  if (run.ended) return;
  run.ended = true;
  run.streams.flush();
  run.dataListener.dispose();
  speaker.off();
  // The end is shown once the terminal has drawn all that the program wrote.
  run.term.write('', () => showEnd(run, code, failure));
}

function showEnd(run, code, failure) {
  const status = failure ? `Program nie mogl dzialac dalej: ${failure}`
                         : `Program zakonczyl sie z kodem wyjscia ${code}.`;
  $('end-status').textContent = status;
  const downloads = $('downloads');
  downloads.replaceChildren();
  run.files = {};
  for (const [path, name, label] of [['/ipi.dat', 'ipi.dat', 'ipi.dat'],
                                     ['/drukarka.txt', 'drukarka.txt', 'kopie drukarki (drukarka.txt)']]) {
    let bytes = null;
    try { bytes = run.module?.FS.readFile(path); } catch { bytes = null; }
    if (!bytes) continue;
    run.files[name] = bytes;
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    link.download = name;
    link.textContent = `Pobierz ${label} (${bytes.length} B)`;
    const item = document.createElement('li');
    item.appendChild(link);
    downloads.appendChild(item);
  }
  run.exitCode = code;
  run.endShown = true;
  $('end').hidden = false;
  $('again').focus();
}

// ---- the choice -------------------------------------------------------------

function argumentsFor(name) {
  if (name !== 'pi_bounds') return [];
  const args = ['--variant', $('bounds-variant').value];
  if ($('bounds-printer').checked) args.push('--printer', '/drukarka.txt');
  return args;
}

function showChoice() {
  page.run = null;
  $('run').hidden = true;
  $('end').hidden = true;
  $('choice').hidden = false;
  history.replaceState(null, '', location.pathname);
  document.querySelector('.programs button').focus();
}

for (const button of document.querySelectorAll('.programs button')) {
  button.addEventListener('click', () => startRun(button.dataset.program, argumentsFor(button.dataset.program)));
}
document.addEventListener('keydown', (event) => {
  if ($('choice').hidden || event.target.tagName === 'SELECT') return;
  const index = '1234'.indexOf(event.key);
  if (index >= 0) document.querySelectorAll('.programs button')[index].click();
});
$('again').addEventListener('click', () => startRun(page.last.name, page.last.args));
$('back').addEventListener('click', showChoice);

// For the tests: the terminal's rows and the state of the run.
window.piPage = {
  rows: () => (page.term ? terminalRows(page.term) : []),
  cursor: () => (page.term ? [page.term.buffer.active.cursorX + 1, page.term.buffer.active.cursorY + 1] : null),
  exitCode: () => page.run?.exitCode,
  // The run has ended and the page shows its end.
  ended: () => page.run?.endShown ?? false,
  frame: () => (page.run?.canvas.getContext('2d').getImageData(0, 0, 640, 480).data ?? null),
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
  files: () => Object.fromEntries(Object.entries(page.run?.files ?? {}).map(([name, bytes]) => [name, Array.from(bytes)])),
};

const query = new URLSearchParams(location.search);
if (query.get('program')) {
  const args = (query.get('args') ?? '').split(' ').filter((word) => word.length > 0);
  startRun(query.get('program'), args);
} else {
  showChoice();
}
