// The browser's sampling kernel (WebAssembly vectors), run under node, gives
// exactly the samples of the model one sample at a time
// (tests/web/montecarlo_sampling.cpp, built by script/build-web).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { root } from './harness.mjs';

const check = path.join(root, 'build', 'web-build', 'tests', 'montecarlo_sampling_web.js');

test('the WebAssembly sampling gives the samples one at a time', () => {
  const run = spawnSync(process.execPath, [check], { encoding: 'utf8', timeout: 120000 });
  assert.equal(run.error, undefined, `${check} did not run: ${run.error}`);
  assert.equal(run.status, 0, run.stdout + run.stderr);
  assert.match(run.stdout, /^0 of \d+ cases differ$/m);
});
