// The browser build played in headless Chromium as a player would: real touch events on the
// page's canvas, what the page shows read back from its probes and from screenshots.
//
//   node --experimental-websocket --test tests/web/
//
// Skipped, saying why, where there is no web build or no Chromium. Screenshots are kept in
// build-web/test-screens/ to look at.
import {after, before, describe, test} from 'node:test';
import assert from 'node:assert/strict';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {Game, colourCount, decodePng, repo, serveTables, whyNotTestable} from './Game.mjs';

const skip = whyNotTestable();
const screens = join(repo, 'build-web', 'test-screens');
const kHud = 'RunningPanel/NormalTop/';
const kFirstCard = 'RunningPanel/TroopPanel/TroopListPanel/Scroll/Content/BaseTroopItem';

async function saveScreenshot(game, name) {
  mkdirSync(screens, {recursive: true});
  const png = await game.browser.screenshot();
  writeFileSync(join(screens, name), png);
  return decodePng(png);
}

/// From home through the stage selection into the first battle, by touch, until one of
/// `states` is reached.
async function startFirstBattle(game, states = 'NormalBattleStart') {
  await game.waitForHome();
  await game.tap('HomePanel/LoadBattle');
  await game.waitForWidget('StageSelectPanel/StageSelect');
  await game.tap('StageSelectPanel/StageSelect');
  return game.waitForState(states);
}

describe('the page', {skip: skip || false}, () => {
  test('reaches home, starts the first battle by touch, shows it with its HUD and trains a unit', async () => {
    const game = await Game.open();
    try {
      await game.waitForHome();
      assert.equal(await game.text('HomePanel/LoadBattle/Label'), '进入战场');
      await startFirstBattle(game);
      // The opening briefing pauses the battle; a tap on its close button lets it go on.
      await game.tap('StoryPanel/Box/Close');
      await game.browser.waitFor(`!Module.ccall('armorfront_widget_rect', 'number', ['string', 'number'], ['StoryPanel', 0])`,
                                 30000, 'the briefing to close').catch(() => {});
      const battle = await saveScreenshot(game, 'battle.png');
      assert.ok(colourCount(battle) > 300, 'the battlefield is drawn, not a plain page');
      const top = await game.rect(kHud + 'Resources/CurrentResoucesText');
      assert.ok(top, 'the HUD shows the funds');
      assert.ok(colourCount(battle, {left: 0, top: 0, width: battle.width, height: top.top + top.height}) > 20,
                'the HUD strip is drawn');

      const spaceBefore = Number(await game.text(kHud + 'Space/CurrentSpaceText'));
      const fundsBefore = Number(await game.text(kHud + 'Resources/CurrentResoucesText'));
      await game.tap(kFirstCard);
      await game.browser.waitFor(
          `Number(Module.ccall('armorfront_widget_text', 'string', ['string'], [${JSON.stringify(kHud + 'Space/CurrentSpaceText')}])) > ${spaceBefore}`,
          20000, 'the trained unit to take its population');
      const fundsAfter = Number(await game.text(kHud + 'Resources/CurrentResoucesText'));
      assert.ok(fundsAfter < fundsBefore + 100, `the unit's cost was paid (funds ${fundsBefore} -> ${fundsAfter})`);
      await saveScreenshot(game, 'training.png');
    } finally {
      await game.close();
    }
  });

  describe('with a table set whose first stage has no enemy', () => {
    let tables;
    // The first stage holds no enemy troops and no briefing: the battle is won in its first
    // steps.
    before(async () => {
      tables = await serveTables({stage: {1: {'敌军总人口': 0, '开场剧情ID': -1}}});
    });
    after(() => tables?.close());

    test('keeps the next stage in IndexedDB across a reload after a won battle', async () => {
      const game = await Game.open(`?tables=${encodeURIComponent(tables.url)}`);
      try {
        // Won in its first steps: the battle may be over before it is seen running.
        await startFirstBattle(game, ['NormalBattleEnd', 'NormalBattleResult']);
        await game.browser.waitFor(`Module.armorfrontStoredWrites > 0`, 20000, 'the progress to reach IndexedDB');
        assert.equal((await game.storedSettings())?.KeyCurrentStage, 1);
        await game.browser.reload();
        await game.waitForHome();
        assert.equal((await game.storedSettings())?.KeyCurrentStage, 1, 'the stage won is still the one passed');
      } finally {
        await game.close();
      }
    });
  });
});

if (skip) test(`page tests skipped: ${skip}`, {skip});
