// Frames per second of the browser build in headless Chromium with 200 units in battle, with
// the frame's CPU time beside it (Chromium draws WebGL 2 in software here, with SwiftShader, so
// the frame rate says more about this machine's CPU than about a phone's GPU; the CPU time of
// the game's own frame work is what carries over).
//
//   node --experimental-websocket bench/web/PageFrameRate.mjs [UNITS]
//
// The first stage is played from a table set whose enemy sends riflemen only (one population
// each), UNITS - 1 of them (default 200 units with the headquarters), at once in large waves,
// against a headquarters that does not fall; the idle player waits until nearly all are in
// battle, then five seconds of frames are counted. The goal is 60 frames per second. Needs
// scripts/build-web and scripts/build.
import {Game, serveTables, whyNotTestable} from '../../tests/web/Game.mjs';

const units = Number(process.argv[2] || 200);
const problem = whyNotTestable();
if (problem) {
  console.log(`PageFrameRate skipped: ${problem}`);
  process.exit(0);
}
const tables = await serveTables({
  troopproduce: {1: {'灰狼步枪兵': 1, '灰狼侦察车': 0}},
  stage: {1: {'敌军总人口': units - 1, '突袭人口': 0, '敌军首次出兵延迟(秒)': 0, '常规出兵间隔(秒)': 1, '常规波次人口下限': 60,
              '常规波次人口上限(不含)': 80, '开场剧情ID': -1}},
  attachment: {1: {'指挥部生命': 100000000}},
});
const game = await Game.open(`?tables=${encodeURIComponent(tables.url)}`, {width: 390, height: 844, deviceScaleFactor: 1});
try {
  await game.waitForHome();
  await game.tap('HomePanel/LoadBattle');
  await game.tap('StageSelectPanel/StageSelect');
  await game.waitForState('NormalBattleStart');
  // The headquarters shoots back: some of the last to come may have fallen already.
  const nearlyAll = Math.floor(units * 0.95);
  await game.browser.waitFor(`Module._armorfront_unit_count() >= ${nearlyAll}`, 300000, `${nearlyAll} units in battle`);
  const measured = await game.browser.evaluate(`new Promise((resolve) => {
    const start = performance.now();
    let frames = 0;
    const unitsAtStart = Module._armorfront_unit_count();
    Module.armorfrontFrameCpuMs = [];
    (function count() {
      frames++;
      if (performance.now() - start < 5000) return requestAnimationFrame(count);
      const cpu = Module.armorfrontFrameCpuMs.slice();
      resolve({seconds: (performance.now() - start) / 1000, frames, cpu, unitsAtStart,
               unitsAtEnd: Module._armorfront_unit_count(), width: innerWidth, height: innerHeight});
    })();
  })`);
  const mean = (part) => measured.cpu.reduce((sum, times) => sum + times[part], 0) / Math.max(1, measured.cpu.length);
  console.log(`PageFrameRate: ${measured.unitsAtStart}-${measured.unitsAtEnd} units, ${measured.width}x${measured.height} CSS px: ` +
              `${(measured.frames / measured.seconds).toFixed(1)} frames/s; frame CPU time ${(mean(0) + mean(1)).toFixed(1)} ms ` +
              `(step ${mean(0).toFixed(1)} ms, drawing ${mean(1).toFixed(1)} ms) (goal: 60 frames/s)`);
} finally {
  await game.close();
  tables.close();
}
