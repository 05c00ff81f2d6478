// What a first visit moves over the network before the game's home screen shows: the page, its
// script, the wasm and the packed assets (music as Ogg Vorbis, the cut-down font), as headless
// Chromium counts them from scripts/play-web's server (gzip where the browser takes it), with
// each file's size on disk beside it. The goal is 10 MB (10^7 bytes) at most.
//
//   node --experimental-websocket bench/web/FirstLoad.mjs
//
// Needs scripts/build-web.
import {statSync} from 'node:fs';
import {join} from 'node:path';
import {Game, pageDirectory, whyNotTestable} from '../../tests/web/Game.mjs';

const kGoal = 10e6;
const problem = whyNotTestable();
if (problem) {
  console.log(`FirstLoad skipped: ${problem}`);
  process.exit(0);
}
const megabytes = (bytes) => (bytes / 1e6).toFixed(2) + ' MB';
const game = await Game.open();
try {
  await game.waitForHome();
  let total = 0;
  for (const [url, bytes] of Object.entries(game.browser.transferred())) {
    const path = new URL(url).pathname.replace(/^\/$/, '/index.html');
    let onDisk = '';
    try {
      onDisk = `, ${megabytes(statSync(join(pageDirectory, path)).size)} on disk`;
    } catch {
      // not one of the page's files (the browser's own requests)
    }
    console.log(`  ${path}: ${megabytes(bytes)}${onDisk}`);
    total += bytes;
  }
  console.log(`FirstLoad: ${megabytes(total)} moved before home (goal: at most ${megabytes(kGoal)})`);
} finally {
  await game.close();
}
