// The browser build's size and speed for docs/performance.md: the download's sizes, the load time to the first
// drawn frame and to the menu, and the frame rate of an autoplayed run with its sound, in headless Chromium at
// 540x960, with what the sound costs the page.
//
//   node tests/web/measure.mjs [LOADS] [SECONDS]    (defaults 3 and 20; build first with scripts/web.sh build)
import { readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { GamePage, openBrowser, siteFolder } from './Browser.mjs';

const loads = Number(process.argv[2] ?? 3);
const seconds = Number(process.argv[3] ?? 20);

for (const file of ['lanerunner.wasm', 'lanerunner.data', 'lanerunner.js']) {
  const bytes = readFileSync(join(siteFolder, file));
  const packed = gzipSync(bytes, { level: 9 }).length;
  console.log(`${file}: ${(statSync(join(siteFolder, file)).size / 1e6).toFixed(2)} MB, ${(packed / 1e6).toFixed(2)} MB gzip -9`);
}

// Each load in a fresh browser: nothing cached, a fresh profile.
for (let i = 0; i < loads; ++i) {
  const session = await openBrowser();
  try {
    const start = Date.now();
    const game = await GamePage.open(session.browser, `${session.url}index.html?events&seed=1`);
    await game.panel('privacyPolicyPanel', 60);
    const menuMs = Date.now() - start;
    const firstFrameMs = await game.runtime(() => Module.laneRunner.firstFrameMs);
    console.log(`load ${i + 1}: first frame ${firstFrameMs} ms, menu after ${menuMs} ms`);
  } finally {
    await session.close();
  }
}

// An autoplayed run: the built-in players take the menus and the tutorial and play.
const session = await openBrowser();
try {
  const game = await GamePage.open(session.browser, `${session.url}index.html?events&autoplay&seed=1`);
  await game.phase('Menu', 60);
  await game.page.keyboard.press('KeyM'); // a gesture, so the sound runs; a key the game does not use
  const running = await game.phase('Running', 60);
  await game.audio({ clear: true });
  await new Promise((done) => setTimeout(done, seconds * 1000));
  const last = game.events.at(-1);
  const rate = (last.frame - running.frame) / (last.rt - running.rt);
  console.log(`autoplay: ${rate.toFixed(1)} frames a second over ${(last.rt - running.rt).toFixed(1)} s of the run`);
  const audio = await game.audio();
  const blockMs = (audio.fillMs / audio.blocks).toFixed(2);
  console.log(
    `sound: ${audio.contexts[0].sampleRate} Hz, ${audio.blocks} blocks (${audio.loudBlocks} heard, ${audio.late} filled ` +
      `too late), ${blockMs} ms of the page's thread a block (worst ${audio.worstFillMs.toFixed(1)})`,
  );
} finally {
  await session.close();
}
