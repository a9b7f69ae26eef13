// The browser build in headless Chromium, for the browser test and the performance figures: a page at phone size
// with touch, the game's event log read from its console, taps and swipes as touch events, screenshots.
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { serve } from '../../web/serve.mjs';

const repository = resolve(dirname(fileURLToPath(import.meta.url)), '../..');

// The built site: $LANERUNNER_WEB_BUILD, else the web preset's output.
export const siteFolder = process.env.LANERUNNER_WEB_BUILD ?? join(repository, 'build/web/app');
export const assetsFolder = join(repository, 'assets');
// Where the test leaves its screenshots for people to look at.
export const shotsFolder = process.env.LANERUNNER_WEB_SHOTS ?? join(repository, 'build/web/shots');

export const phone = { width: 540, height: 960 };

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Runs in the page before its own scripts, in every document the tab loads: watches the page's sound as Web Audio
// gets it. It keeps the audio contexts the page makes and looks at each block of samples handed to a
// ScriptProcessorNode (where SDL's audio callback, and so the game's mixer, runs): how many blocks, how many came
// before the page had a gesture from the player, how many were heard (a sample above 1/256 of full scale) and how
// many reached full scale, the loudest sample since the watch was last cleared, the blocks the page filled too
// late to be played in time, and the milliseconds spent filling them.
function watchAudio() {
  const watch = {
    contexts: [],
    blocks: 0,
    blocksBeforeGesture: 0,
    loudBlocks: 0,
    fullBlocks: 0,
    peak: 0,
    late: 0,
    fillMs: 0,
    worstFillMs: 0,
    clear() {
      this.blocks = this.blocksBeforeGesture = this.loudBlocks = this.fullBlocks = this.late = 0;
      this.peak = this.fillMs = this.worstFillMs = 0;
    },
    state() {
      return {
        contexts: this.contexts.map((c) => ({ state: c.state, sampleRate: c.sampleRate })),
        blocks: this.blocks,
        blocksBeforeGesture: this.blocksBeforeGesture,
        loudBlocks: this.loudBlocks,
        fullBlocks: this.fullBlocks,
        peak: this.peak,
        late: this.late,
        fillMs: this.fillMs,
        worstFillMs: this.worstFillMs,
        activated: navigator.userActivation.hasBeenActive,
      };
    },
  };
  window.laneRunnerAudioWatch = watch;
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (typeof Base !== 'function') continue;
    window[name] = class extends Base {
      constructor(...options) {
        super(...options);
        watch.contexts.push(this);
      }
    };
  }
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    enumerable: true,
    get: handler.get,
    set(fill) {
      handler.set.call(this, typeof fill !== 'function' ? fill : function (event) {
        const late = event.playbackTime < this.context.currentTime;
        const start = performance.now();
        fill.call(this, event);
        const ms = performance.now() - start;
        watch.fillMs += ms;
        watch.worstFillMs = Math.max(watch.worstFillMs, ms);
        watch.blocks++;
        if (!navigator.userActivation.hasBeenActive) watch.blocksBeforeGesture++;
        if (late) watch.late++;
        let peak = 0;
        for (let c = 0; c < event.outputBuffer.numberOfChannels; ++c) {
          const samples = event.outputBuffer.getChannelData(c);
          for (let i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
        }
        if (peak > 1 / 256) watch.loudBlocks++;
        if (peak >= 32767 / 32768) watch.fullBlocks++;
        watch.peak = Math.max(watch.peak, peak);
      });
    },
  });
}

// Chromium: $CHROMIUM, else the first chromium on PATH (Debian's is /usr/bin/chromium).
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (set CHROMIUM to its path)');
}

// The site served on 127.0.0.1 and a headless Chromium with WebGL2 on SwiftShader, its CPU renderer; a fresh
// browser profile folder each time, so the game starts on a first start.
export async function openBrowser() {
  const { server, url } = await serve(siteFolder, 0);
  const userData = mkdtempSync(join(tmpdir(), 'lanerunner-chromium-'));
  const args = [
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    // This machine's network is closed: no calls home, no updates, no sync.
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    `--user-data-dir=${userData}`,
  ];
  // Chromium will not start as root with its sandbox; a developer's own account keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  // headless: Chromium's new headless mode, the whole browser without a window.
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  return {
    browser,
    url,
    async close() {
      await browser.close();
      server.close();
      rmSync(userData, { recursive: true, force: true });
    },
  };
}

// One tab with the game: its event log (the JSON lines of the console since the last load), the other console
// lines, and the player's hands.
export class GamePage {
  constructor(page) {
    this.page = page;
    this.events = [];
    this.frame = 0; // where the next wait starts reading the log
    this.messages = [];
    this.errors = [];
    page.on('console', (message) => {
      const text = message.text();
      if (text.startsWith('{"t":')) this.events.push(JSON.parse(text));
      else this.messages.push(`${message.type()}: ${text}`);
    });
    page.on('pageerror', (error) => this.errors.push(error.message));
  }

  // `browser` may also be a browser context; `beforeScripts`, if given, runs in each document before the page's
  // own scripts, as watchAudio does.
  static async open(browser, url, { beforeScripts } = {}) {
    const page = await browser.newPage();
    await page.setViewport({ ...phone, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
    await page.evaluateOnNewDocument(watchAudio);
    if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
    const game = new GamePage(page);
    await game.load(url);
    return game;
  }

  async load(url) {
    this.events = [];
    this.frame = 0;
    await this.page.goto(url, { waitUntil: 'load' });
  }

  async reload() {
    this.events = [];
    this.frame = 0;
    await this.page.reload({ waitUntil: 'load' });
  }

  // The log is read forward, like a script: each wait looks at the events from the frame of the event the last
  // wait found on (events of one frame come in no promised order).
  find(matches) {
    const from = this.events.findIndex((e) => e.frame >= this.frame);
    const found = from < 0 ? undefined : this.events.slice(from).find(matches);
    if (found) this.frame = found.frame;
    return found;
  }

  // Waits until an event matches; returns it. Fails naming `what` and the last events.
  async waitFor(what, matches, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const found = this.find(matches);
      if (found) return found;
      if (this.errors.length) throw new Error(`the page failed while waiting for ${what}: ${this.errors[0]}`);
      if (Date.now() > end) {
        const last = this.events.slice(-8).map((e) => JSON.stringify(e)).join('\n  ');
        throw new Error(`no ${what} within ${seconds} s; the last events:\n  ${last}`);
      }
      await sleep(50);
    }
  }

  phase(name, seconds) {
    return this.waitFor(`phase ${name}`, (e) => e.type === 'phase' && e.name === name, seconds);
  }

  panel(name, seconds) {
    return this.waitFor(`panel ${name}`, (e) => e.type === 'panel' && e.name === name && e.shown, seconds);
  }

  // A finger down and up at a point of the page (CSS pixels from the top left).
  async tap(x, y) {
    await this.page.touchscreen.tap(x, y);
    await sleep(250);
  }

  // A one-finger flick of 150 pixels from the middle of the screen, over a few moves.
  async swipe(direction) {
    const [dx, dy] = { left: [-150, 0], right: [150, 0], up: [0, -150], down: [0, 150] }[direction];
    const x = phone.width / 2;
    const y = phone.height * 0.6;
    const touch = this.page.touchscreen;
    await touch.touchStart(x, y);
    for (let step = 1; step <= 4; ++step) {
      await sleep(20);
      await touch.touchMove(x + (dx * step) / 4, y + (dy * step) / 4);
    }
    await sleep(20);
    await touch.touchEnd();
  }

  // Swipes again every half second until an event matches (a tutorial lesson lets a move through only once the
  // runner stands at it); returns the event.
  async swipeUntil(direction, what, matches, seconds = 30) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const found = this.find(matches);
      if (found) return found;
      if (Date.now() > end) throw new Error(`swiping ${direction} brought no ${what} within ${seconds} s`);
      await this.swipe(direction);
      await sleep(500);
    }
  }

  // What the page's sound has done (watchAudio): {contexts: [{state, sampleRate}], blocks, blocksBeforeGesture,
  // loudBlocks, fullBlocks, peak, late, fillMs, worstFillMs, activated}; `clear` starts the counts again.
  audio({ clear = false } = {}) {
    return this.runtime((again) => {
      const state = window.laneRunnerAudioWatch.state();
      if (again) window.laneRunnerAudioWatch.clear();
      return state;
    }, clear);
  }

  // Waits until the page's sound (audio()) satisfies `matches`; returns that state. Fails naming `what`.
  async waitForAudio(what, matches, seconds = 10) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const state = await this.audio();
      if (matches(state)) return state;
      if (Date.now() > end) throw new Error(`no ${what} within ${seconds} s: ${JSON.stringify(state)}`);
      await sleep(100);
    }
  }

  // Calls `fn(...args)` in the page and returns what it returns (awaited). As the page's own code, not as the
  // player: puppeteer's evaluate counts as a gesture, which would let the page start its sound before anyone
  // touched it.
  async runtime(fn, ...args) {
    this.cdp ??= await this.page.createCDPSession();
    const { result, exceptionDetails } = await this.cdp.send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(args)})`,
      returnByValue: true,
      awaitPromise: true,
    });
    if (exceptionDetails) {
      throw new Error(`in the page: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    }
    return result.value;
  }

  // The profile file as the page holds it, read with SQLite's own shell: {key: value}.
  async profile() {
    const bytes = await this.runtime(() => Array.from(FS.readFile('/profile/profile.db')));
    const folder = mkdtempSync(join(tmpdir(), 'lanerunner-profile-'));
    try {
      const file = join(folder, 'profile.db');
      writeFileSync(file, Buffer.from(bytes));
      const rows = execFileSync('sqlite3', ['-json', file, 'SELECT key, value FROM profile ORDER BY key'], {
        encoding: 'utf8',
      });
      return Object.fromEntries((rows.trim() ? JSON.parse(rows) : []).map((row) => [row.key, row.value]));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }

  // A screenshot of the page, kept under `name` in the shots folder; returns how many distinct colours it has
  // (a blank or one-colour canvas has one or two).
  async screenshot(name) {
    const data = await this.page.screenshot({ type: 'png' });
    writeFileSync(join(shotsFolder, `${name}.png`), data);
    const png = PNG.sync.read(Buffer.from(data));
    const colours = new Set();
    for (let i = 0; i < png.data.length; i += 4 * 7) {
      colours.add((png.data[i] << 16) | (png.data[i + 1] << 8) | png.data[i + 2]);
    }
    return { width: png.width, height: png.height, colours: colours.size };
  }
}
