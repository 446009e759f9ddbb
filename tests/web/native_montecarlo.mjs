// pi_montecarlo's picture and log as the native code gives them from a
// generator state: montecarlo_frame of the release build.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { root } from './harness.mjs';

const binDir = process.env.PI_BIN_DIR ?? path.join(root, 'build', 'release');
export const logLineLength = 51;

// The native picture (RGB) and log after `refreshes` refreshes from `state`,
// with the labels in the language of `env` (Polish without).
export function nativeRun(state, refreshes, env = {}) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'pi-web-'));
  try {
    const picture = path.join(dir, 'picture.rgb'), log = path.join(dir, 'ipi.dat');
    execFileSync(path.join(binDir, 'tests', 'montecarlo_frame'), [String(state), String(refreshes), picture, log],
                 { env: { PATH: process.env.PATH, LANG: 'C.UTF-8', ...env } });
    return { picture: readFileSync(picture), log: readFileSync(log) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
