// The browser build played in headless Chromium at phone size, as a player's first start: the privacy panel, play,
// the tutorial taught by swipes, game over, play again, a death, play again; then the page is loaded again and must
// find the profile as it was left. The assertions are on the game's event log, read from the console, on the
// pictures drawn and on the profile file the page keeps in IndexedDB.
//
//   cd tests/web && npm test        (scripts/web.sh test builds the game first and runs this)
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';

import { GamePage, assetsFolder, openBrowser, phone, shotsFolder, siteFolder } from './Browser.mjs';

// Where the controls are on a 540x960 page (CSS pixels), as assets/ui/menus.json lays them out.
const at = {
  advertsBox: [70, 495],
  personalisedBox: [70, 565],
  privacyOk: [270, 872],
  play: [270, 717],
  highScoreContinue: [270, 767],
  playAgain: [270, 685],
};

let session;
let game;

before(async () => {
  mkdirSync(shotsFolder, { recursive: true });
  session = await openBrowser();
  game = await GamePage.open(session.browser, `${session.url}index.html?events&seed=1`);
});

after(async () => {
  await session?.close();
});

const phases = () => game.events.filter((e) => e.type === 'phase').map((e) => e.name);
const since = (event) => game.events.slice(game.events.indexOf(event));
const writes = (events) => events.filter((e) => e.type === 'prefs');

// The sound the game asked for: its `music` and `sound` lines, as "track state" and "clip source".
const music = (events) => events.filter((e) => e.type === 'music').map((e) => `${e.track} ${e.state}`);
const effects = (events) => events.filter((e) => e.type === 'sound').map((e) => `${e.clip} ${e.source}`);

// The device tier and quality level a phone of this memory gets (a model not on the weak list), and whether its
// speed ramp runs: the same bands as on a phone.
const tierFor = (mb) => (mb < 2500 ? 1 : mb <= 3000 ? 2 : mb <= 4000 ? 3 : 4);
const qualityFor = (tier) => [0, 0, 3, 3, 5][tier] ?? 5;
const speedRampFor = (mb) => mb > 1200;

// The last value the event log says was written under each key.
function lastWrites(events) {
  const values = {};
  for (const e of writes(events)) values[e.key] = e.value;
  return values;
}

function filesUnder(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

test('a first start in the browser: privacy panel, tutorial, game over, a death, play again', async (t) => {
  await t.test('the game starts on the privacy panel of a fresh profile and draws it', async () => {
    await game.phase('Menu', 60);
    await game.panel('privacyPolicyPanel');
    // A fresh profile gets its starting values written.
    assert.deepEqual(lastWrites(game.events).TotalKeys, 5);
    const canvas = await game.runtime(() => [Module.canvas.width, Module.canvas.height]);
    assert.deepEqual(canvas, [phone.width, phone.height], 'the canvas has the page\'s size in device pixels');
    const firstFrame = await game.runtime(() => Module.laneRunner.firstFrameMs);
    assert.ok(firstFrame > 0, 'the page reported its first drawn frame');
    t.diagnostic(`first frame ${firstFrame} ms after the page began to load`);
    const shot = await game.screenshot('privacy');
    assert.ok(shot.colours > 20, `the privacy panel is drawn (${shot.colours} colours)`);
    // Nothing has touched the page yet: the game opened its sound device, and the browser holds it.
    const audio = await game.audio();
    assert.equal(audio.activated, false, 'no gesture yet');
    assert.equal(audio.contexts.length, 1, 'the game opened one audio context');
    assert.equal(audio.contexts[0].state, 'suspended', 'the browser holds the sound until a gesture');
    assert.equal(audio.blocks, 0, 'nothing is mixed before the first gesture');
    assert.deepEqual([...music(game.events), ...effects(game.events)], [], 'the privacy panel plays nothing');
  });

  await t.test('the device tier is worked out from the memory the browser reports', async () => {
    const device = game.events.find((e) => e.type === 'device');
    assert.ok(device, 'a device line as the game starts');
    // Chromium says how much memory the device has (gigabytes, a power of two); a browser that does not leaves
    // the game the memory the page may grow to.
    const offered = await game.runtime(() => navigator.deviceMemory ?? 0);
    t.diagnostic(`navigator.deviceMemory ${offered}: memory ${device.memory} MB, tier ${device.tier}, quality ${device.quality}`);
    if (offered > 0) assert.equal(device.memory, Math.round(offered * 1024));
    else assert.ok(device.memory > 0 && device.memory < 2800, `the page's limit, ${device.memory} MB`);
    assert.equal(device.simulated, false);
    assert.equal(device.tier, tierFor(device.memory), `memory ${device.memory} MB`);
    assert.equal(device.quality, qualityFor(device.tier));
    assert.equal(device.render, device.quality, 'nothing holds the renderer at another level');
  });

  await t.test('ticking both boxes and OK stores the consent and shows the main menu', async () => {
    const from = game.events.length;
    await game.tap(...at.advertsBox);
    // The first touch is the gesture: the sound runs from then on, silent while nothing plays.
    const started = await game.waitForAudio('sound after the first touch', (a) => a.contexts[0].state === 'running' && a.blocks > 0);
    assert.equal(started.blocksBeforeGesture, 0);
    assert.equal(started.peak, 0, 'silence while nothing plays');
    await game.tap(...at.personalisedBox);
    await game.tap(...at.privacyOk);
    await game.panel('mainMenuPanel', 10);
    assert.equal(lastWrites(game.events.slice(from)).privacypanel, 1);
    // The consent given, the menu's music starts, and it is heard.
    const heard = await game.waitForAudio('the menu music heard', (a) => a.loudBlocks > 0);
    assert.ok(heard.peak > 0.05, `the menu music peaks at ${heard.peak}`);
    assert.deepEqual(music(game.events.slice(from)), ['menu on']);
    assert.equal(game.events.find((e) => e.type === 'music').source, 'MenuMusic');
    assert.deepEqual(effects(game.events.slice(from)), [], 'the privacy panel\'s buttons make no click');
    await new Promise((done) => setTimeout(done, 500));
    const shot = await game.screenshot('menu');
    assert.ok(shot.colours > 20, `the main menu is drawn (${shot.colours} colours)`);
  });

  let tutorialOver;
  await t.test('play starts the tutorial, which swipes teach lane by lane', async () => {
    const from = game.events.length;
    await game.audio({ clear: true });
    await game.tap(...at.play);
    const running = await game.phase('Running', 20);
    const right = await game.swipeUntil('right', 'move to the right lane', (e) => e.type === 'lane' && e.side === 'Right');
    const shot = await game.screenshot('run');
    assert.ok(shot.colours > 200, `the run is drawn (${shot.colours} colours)`);
    await game.swipeUntil('left', 'move back to the middle', (e) => e.type === 'lane' && e.side === 'Mid');
    await game.swipeUntil('up', 'jump', (e) => e.type === 'jump');
    await game.swipeUntil('down', 'roll', (e) => e.type === 'roll');
    // The last lesson: the runner steps aside from the train in the middle lane.
    await game.swipeUntil('right', 'move to the right lane', (e) => e.type === 'lane' && e.side === 'Right');
    tutorialOver = await game.phase('GameOver', 30);
    const run = since(running);
    const moves = run.filter((e) => ['lane', 'jump', 'roll', 'death'].includes(e.type));
    assert.deepEqual(
      moves.map((e) => (e.type === 'lane' ? e.side : e.type)),
      ['Right', 'Mid', 'jump', 'roll', 'Right'],
      'each lesson let exactly its move through, and the tutorial ended without a death',
    );
    assert.ok(right.t > running.t, 'the first lesson came after the run went live');
    // The run's sound, as on the desktop: the gameplay music takes over from the menu's as the intro starts, the
    // guard shouts, the runner sounds each move and each landing; the music goes on through the run.
    const played = game.events.slice(from);
    assert.deepEqual(music(played), ['menu paused', 'gameplay on']);
    const runnerSounds = effects(run).filter((e) => e.endsWith(' Runner')).map((e) => e.split(' ')[0]);
    assert.deepEqual(
      runnerSounds.filter((clip) => clip !== 'land'),
      ['lane_change', 'lane_change', 'jump', 'roll', 'lane_change'],
      runnerSounds.join(', '),
    );
    assert.ok(runnerSounds.includes('land'), 'the jump lands with its sound');
    assert.ok(effects(played).includes('guard_shout Guard'), effects(played).join(', '));
    const runAudio = await game.audio();
    assert.equal(runAudio.blocksBeforeGesture, 0);
    assert.ok(runAudio.loudBlocks >= 0.9 * runAudio.blocks, `${runAudio.loudBlocks} of ${runAudio.blocks} blocks heard`);
    t.diagnostic(`sound: ${runAudio.blocks} blocks at ${runAudio.contexts[0].sampleRate} Hz, ${runAudio.late} filled too late, ${runAudio.fullBlocks} at full scale, peak ${runAudio.peak.toFixed(3)}`);
    // The speed ramp's first step comes 5 s into a run, on a device above 1200 MB.
    const device = game.events.find((e) => e.type === 'device');
    const steps = run.filter((e) => e.type === 'speed' && e.t < tutorialOver.t);
    if (!speedRampFor(device.memory)) assert.deepEqual(steps, [], `no speed ramp at ${device.memory} MB`);
    else if (tutorialOver.t - running.t > 5.5) assert.ok(steps.length > 0, `the speed ramp at ${device.memory} MB`);
    t.diagnostic(`${steps.length} speed steps in a tutorial run of ${(tutorialOver.t - running.t).toFixed(1)} s`);
    const stored = lastWrites(run);
    assert.equal(stored.TutorialPlayed, 1);
    assert.ok(stored.HighScore > 0, 'the tutorial\'s score is the first high score');
    // The game runs on the page's animation frames: at 540x960 on the CPU renderer, well above a slide show.
    const framesPerSecond = (tutorialOver.frame - running.frame) / (tutorialOver.rt - running.rt);
    t.diagnostic(`${framesPerSecond.toFixed(1)} frames a second during the tutorial run`);
    assert.ok(framesPerSecond > 10, `${framesPerSecond.toFixed(1)} frames a second`);
  });

  let secondRun;
  await t.test('play again runs the endless track, where running off the track ends in a death', async () => {
    const from = game.events.length;
    await game.panel('highScorePanel');
    await game.tap(...at.highScoreContinue);
    await game.panel('deathPanel', 10);
    await game.tap(...at.playAgain);
    await game.phase('Reloading', 10);
    secondRun = await game.phase('Running', 30);
    // To the left lane, then on to the left: off the track, a stumble, fatal while the guard is still close
    // (a second stumble if the first came too late for that).
    await game.swipeUntil('left', 'move to the left lane', (e) => e.type === 'lane', 10);
    const death = await game.swipeUntil('left', 'a death', (e) => e.type === 'death', 10);
    assert.equal(death.anim, 'stumbleFall');
    const moves = since(secondRun).filter((e) => ['lane', 'stumble', 'death'].includes(e.type));
    const said = moves.map((e) => e.type + (e.side ? ` ${e.side}` : ''));
    assert.equal(said[0], 'lane Left', said.join(', '));
    assert.equal(said.at(-1), 'death', said.join(', '));
    assert.ok(said.length >= 3 && said.slice(1, -1).every((m) => m === 'stumble'), said.join(', '));
    // Nobody takes the revive offer: its countdown runs out into the game over.
    await game.phase('ReviveOffer', 10);
    await game.phase('GameOver', 30);
    await game.panel('deathPanel', 10);
    await game.tap(...at.playAgain);
    await game.phase('Running', 30);
    assert.deepEqual(phases(), [
      'Menu', 'Intro', 'Running', 'GameOver', // the tutorial
      'Reloading', 'Intro', 'Running', 'Dying', 'ReviveOffer', 'GameOver', // play again, and a death
      'Reloading', 'Intro', 'Running', // play again
    ]);
    // The music follows the same table as on the desktop.
    const played = game.events.slice(from);
    assert.deepEqual(music(played), [
      'menu off', 'gameplay off', // play again: the tutorial's scene goes, its tracks with it
      'menu on', 'menu paused', 'gameplay on', // the new scene's menu, then the run's music from its intro
      'gameplay off', // the runner dies
      'ending on', // the death panel
      'menu off', 'ending off', 'menu on', 'menu paused', 'gameplay on', // play again
    ]);
    // Play again clicks; the fatal stumble sounds the death, and the guard its catch.
    const heardAt = (clip, source, frame) =>
      played.some((e) => e.type === 'sound' && e.clip === clip && e.source === source && e.frame === frame);
    for (const reload of played.filter((e) => e.type === 'phase' && e.name === 'Reloading')) {
      assert.ok(heardAt('click', 'ButtonSound', reload.frame), `a click as play again is pressed (frame ${reload.frame})`);
    }
    assert.ok(heardAt('death', 'Runner', death.frame), effects(played).join(', '));
    // A phone below 2800 MB or of a tier below 2 runs the low-end game, whose runner has no guard to catch it; a
    // capable one hears the catch. The browser is sorted by the memory it reports, as a phone is.
    const device = game.events.find((e) => e.type === 'device');
    const checked = game.events.some((e) => e.type === 'ad' && e.format === 'all');
    const lowEnd = checked && (device.memory < 2800 || device.tier < 2);
    assert.equal(effects(played).includes('guard_catch Guard'), !lowEnd,
      `memory ${device.memory} MB, tier ${device.tier}: ${effects(played).join(', ')}`);
  });

  let kept;
  await t.test('every write reached the browser\'s storage, and a reload finds the profile as it was left', async () => {
    await game.runtime(() => Module.laneRunner.whenSaved());
    const saving = await game.runtime(() => ({ saves: Module.laneRunner.saves, failures: Module.laneRunner.saveFailures }));
    assert.equal(saving.failures, 0);
    assert.ok(saving.saves > 0);
    kept = await game.profile();
    // The file holds the last value the game wrote under each key.
    const written = lastWrites(game.events);
    for (const [key, value] of Object.entries(written)) {
      if (typeof value === 'number' && !Number.isInteger(value)) {
        assert.ok(Math.abs(kept[key] - value) < 1e-3 * Math.max(1, Math.abs(value)), `${key}: ${kept[key]} != ${value}`);
      } else {
        assert.equal(kept[key], value, key);
      }
    }
    assert.equal(kept.privacypanel, 1);
    assert.equal(kept.TutorialPlayed, 1);

    await game.reload();
    await game.phase('Menu', 60);
    await game.panel('mainMenuPanel');
    assert.equal(
      game.events.find((e) => e.type === 'panel' && e.name === 'privacyPolicyPanel'),
      undefined,
      'the consent was kept: no privacy panel',
    );
    const menu = game.events.find((e) => e.type === 'phase' && e.name === 'Menu');
    const startingValues = writes(game.events.slice(0, game.events.indexOf(menu)));
    assert.deepEqual(startingValues, [], 'no starting values written over a kept profile');
    const reloaded = await game.profile();
    // Settings the menu stores again when it opens keep their values; nothing else changed.
    assert.deepEqual(reloaded, kept);

    // The kept profile's menu has its music on from its first frame, but no one has touched the new page: the
    // sound is held, and the music starts with the first key.
    assert.deepEqual(music(game.events), ['menu on']);
    const held = await game.audio();
    assert.equal(held.activated, false, 'no gesture on the new page yet');
    assert.equal(held.contexts.at(-1).state, 'suspended');
    assert.equal(held.blocks, 0, 'nothing is mixed before the first gesture');
    await game.page.keyboard.press('KeyM'); // a key the game does not use
    const heard = await game.waitForAudio('the menu music after a key', (a) => a.loudBlocks > 0);
    assert.equal(heard.contexts.at(-1).state, 'running');
    assert.equal(heard.blocksBeforeGesture, 0);
  });

  await t.test('another tab in front hides the game: focus and background reach the engine, and come back', async () => {
    const from = game.events.length;
    const other = await session.browser.newPage();
    await other.bringToFront();
    await new Promise((done) => setTimeout(done, 300));
    assert.equal(await game.runtime(() => document.visibilityState), 'hidden');
    // A hidden tab draws no frames, so the game hears of it only once shown again; the page holds the sound
    // meanwhile: the menu music stops where it is.
    await game.audio({ clear: true });
    await new Promise((done) => setTimeout(done, 700));
    const hidden = await game.audio();
    assert.equal(hidden.contexts.at(-1).state, 'suspended');
    assert.equal(hidden.blocks, 0, 'nothing is mixed while the tab is hidden');
    await game.page.bringToFront();
    await other.close();
    // Only what came after the other tab opened: the page's own focus at its load is earlier in the log.
    const after = (e) => game.events.indexOf(e) >= from;
    await game.waitFor('the focus back', (e) => e.type === 'appfocus' && e.focused && after(e), 10);
    await game.waitForAudio('the menu music back', (a) => a.contexts.at(-1).state === 'running' && a.loudBlocks > 0);
    const heard = game.events.slice(from).filter((e) => e.type === 'appfocus' || e.type === 'background');
    // Going away and coming back, each as a pair in the order the browser sends them.
    const said = heard.map((e) => `${e.type} ${e.type === 'appfocus' ? e.focused : e.paused}`);
    assert.equal(said.length, 4, said.join(', '));
    assert.deepEqual(said.slice(0, 2).sort(), ['appfocus false', 'background true']);
    assert.deepEqual(said.slice(2).sort(), ['appfocus true', 'background false']);
    // No frames while hidden (a second, some 40 frames shown): the page's animation frames stop, and the game
    // with them.
    assert.ok(heard[3].frame - heard[0].frame <= 2, `frames ${heard[0].frame} to ${heard[3].frame} while hidden`);
    // The game's own hold on its sound follows the background, as on the desktop.
    const holds = game.events.slice(from).filter((e) => e.type === 'audio').map((e) => e.paused);
    assert.deepEqual(holds, [true, false]);
  });

  await t.test('the packed content is the content folder the desktop reads, file for file', async () => {
    const packed = await game.runtime(() => Module.laneRunner.content());
    const onDisk = filesUnder(assetsFolder)
      .map((path) => ({ path: `/assets/${relative(assetsFolder, path)}`, size: statSync(path).size }))
      .sort((a, b) => (a.path < b.path ? -1 : 1));
    assert.deepEqual(packed, onDisk);
    // Byte for byte: the same digest of every file.
    const digest = (bytes) => createHash('sha256').update(bytes).digest('hex');
    const packedDigests = await game.runtime(async (paths) => {
      const out = {};
      for (const path of paths) {
        const hash = await crypto.subtle.digest('SHA-256', FS.readFile(path));
        out[path] = Array.from(new Uint8Array(hash), (b) => b.toString(16).padStart(2, '0')).join('');
      }
      return out;
    }, onDisk.map((f) => f.path));
    for (const file of onDisk) {
      assert.equal(packedDigests[file.path], digest(readFileSync(join(assetsFolder, file.path.slice('/assets/'.length)))), file.path);
    }
  });

  await t.test('a browser that does not report its memory is sorted by the memory the page may grow to', async () => {
    // A browser of its own (no storage shared with the game above), whose navigator has no deviceMemory, as
    // Firefox's and Safari's have none.
    const context = await session.browser.createBrowserContext();
    try {
      const other = await GamePage.open(context, `${session.url}index.html?events&seed=1`, {
        beforeScripts: () => Object.defineProperty(Navigator.prototype, 'deviceMemory', { get: () => undefined }),
      });
      assert.equal(await other.runtime(() => navigator.deviceMemory), undefined);
      const device = await other.waitFor('the device line', (e) => e.type === 'device', 60);
      t.diagnostic(`without navigator.deviceMemory: memory ${device.memory} MB, tier ${device.tier}, quality ${device.quality}`);
      assert.ok(device.memory > 0 && device.memory < 2800, `the page's limit, ${device.memory} MB`);
      assert.equal(device.tier, tierFor(device.memory));
      assert.equal(device.quality, qualityFor(device.tier));
      assert.deepEqual(other.errors, [], 'no script errors on the page');
    } finally {
      await context.close();
    }
    await game.page.bringToFront();
  });

  await t.test('the download is small enough for a phone', async () => {
    const compressed = gzipSync(readFileSync(join(siteFolder, 'lanerunner.wasm')), { level: 9 }).length;
    t.diagnostic(`lanerunner.wasm: ${(compressed / 1e6).toFixed(2)} MB compressed`);
    assert.ok(compressed < 4e6, `the game's wasm is ${(compressed / 1e6).toFixed(2)} MB compressed`);
  });

  assert.deepEqual(game.errors, [], 'no script errors on the page');
});
