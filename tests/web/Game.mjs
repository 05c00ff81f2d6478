// The game's page as its tests see it: served from build-web/web on 127.0.0.1, opened in
// headless Chromium, read through the page's exported probes (run state, widget rectangles and
// texts) and played with real touch events.
import {spawn} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {dirname, join, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';
import {inflateSync} from 'node:zlib';
import {Browser, findChromium} from './Browser.mjs';
import {servePage} from '../../src/platform/web/page_server.mjs';

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDirectory = join(repo, 'build-web', 'web');

/// Why the page cannot be tested here, or null when it can.
export function whyNotTestable() {
  if (!existsSync(join(pageDirectory, 'armorfront.js'))) return 'no web build (scripts/build-web makes build-web/web)';
  if (!findChromium()) return 'no chromium on PATH (scripts/install-deps --web installs it)';
  if (typeof WebSocket !== 'function') return "this node has no WebSocket (run it with --experimental-websocket)";
  return null;
}

/// Serves a copy of the game's tables with the desktop's `serve-tables` (build/armorfront),
/// after `changes` ({table: {row ID: {column header: value}}}) are made to it. Resolves to
/// {url, close()}; the page reads it with ?tables=url.
export async function serveTables(changes) {
  const binary = join(repo, 'build', 'armorfront');
  if (!existsSync(binary)) throw new Error('the desktop build serves the test tables (scripts/build makes it)');
  const folder = mkdtempSync(join(tmpdir(), 'armorfront-web-tables-'));
  for (const name of readdirSync(join(repo, 'assets', 'Infos'))) {
    const table = name.replace(/\.txt$/, '');
    const lines = readFileSync(join(repo, 'assets', 'Infos', name), 'utf8').split('\n');
    const header = lines[0].split(',');
    for (const [id, cells] of Object.entries(changes[table] || {})) {
      const row = lines.findIndex((line) => line.split(',')[0] === id);
      if (row < 1) throw new Error(`no row ${id} in ${name}`);
      const values = lines[row].split(',');
      for (const [column, value] of Object.entries(cells)) {
        const at = header.indexOf(column);
        if (at < 0) throw new Error(`no column ${column} in ${name}`);
        values[at] = String(value);
      }
      lines[row] = values.join(',');
    }
    writeFileSync(join(folder, name), lines.join('\n'));
  }
  const server = spawn(binary, ['serve-tables', folder, '--port', '0'], {stdio: ['ignore', 'pipe', 'inherit']});
  const url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const match = /at (http:\/\/\S+)/.exec(text);
      if (match) resolve(match[1]);
    });
    server.once('exit', (code) => reject(new Error(`serve-tables exited with ${code}`)));
  });
  return {
    url,
    close() {
      server.kill('SIGTERM');
      rmSync(folder, {recursive: true, force: true});
    },
  };
}

export class Game {
  /// Serves the page and opens it in a fresh browser; `query` is the address's query string.
  static async open(query = '', viewport = {width: 360, height: 640, deviceScaleFactor: 1}) {
    const server = await servePage(pageDirectory, {bind: '127.0.0.1', port: 0});
    const browser = await Browser.launch(viewport);
    const game = new Game(server, browser);
    await browser.goto(`${game.url}${query}`);
    return game;
  }

  constructor(server, browser) {
    this.server = server;
    this.browser = browser;
    this.url = `http://127.0.0.1:${server.address().port}/`;
  }

  async close() {
    await this.browser.close();
    await new Promise((done) => this.server.close(done));
  }

  runState() {
    return this.browser.evaluate(`typeof Module !== 'undefined' && Module.calledRun ? Module.UTF8ToString(Module._armorfront_run_state()) : ''`);
  }

  /// Waits for one of `states` (a name or a list of names); the state reached.
  async waitForState(states, timeoutMs = 120000) {
    const names = JSON.stringify([].concat(states));
    return this.browser.waitFor(
        `typeof Module !== 'undefined' && Module.calledRun && ${names}.find((name) => name === Module.UTF8ToString(Module._armorfront_run_state()))`,
        timeoutMs, `run state ${names}`);
  }

  /// {left, top, width, height} of a shown widget in CSS pixels, or null.
  rect(path) {
    return this.browser.evaluate(`(() => {
      if (typeof Module === 'undefined' || !Module.calledRun) return null;
      const out = Module._malloc(16);
      const path = ${JSON.stringify(path)};
      const found = Module.ccall('armorfront_widget_rect', 'number', ['string', 'number'], [path, out]);
      const [left, top, width, height] = Array.from(Module.HEAPF32.subarray(out >> 2, (out >> 2) + 4));
      Module._free(out);
      return found ? {left, top, width, height} : null;
    })()`);
  }

  text(path) {
    return this.browser.evaluate(`Module.ccall('armorfront_widget_text', 'string', ['string'], [${JSON.stringify(path)}])`);
  }

  /// Home is reached once its "进入战场" button shows (the run state stays GameLoading there).
  waitForHome(timeoutMs = 120000) {
    return this.waitForWidget('HomePanel/LoadBattle', timeoutMs);
  }

  async waitForWidget(path, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      const rect = await this.rect(path);
      if (rect) return rect;
      await new Promise((done) => setTimeout(done, 100));
    }
    throw new Error(`widget ${path} not shown within ${timeoutMs} ms`);
  }

  /// A finger taps the middle of the widget at `path` once it is shown.
  async tap(path) {
    const rect = await this.waitForWidget(path);
    await this.browser.tap(rect.left + rect.width / 2, rect.top + rect.height / 2);
  }

  /// The settings file of the page's data directory (kept in IndexedDB), as an object.
  storedSettings() {
    return this.browser.evaluate(`(() => {
      try { return JSON.parse(Module.FS.readFile('/data/settings.json', {encoding: 'utf8'})); } catch (e) { return null; }
    })()`);
  }
}

/// The pixels of a PNG (8-bit RGB or RGBA, not interlaced, as Chromium writes its screenshots):
/// {width, height, channels, pixels}.
export function decodePng(bytes) {
  let offset = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  while (offset < bytes.length) {
    const length = bytes.readUInt32BE(offset);
    const type = bytes.toString('latin1', offset + 4, offset + 8);
    const chunk = bytes.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      if (chunk[8] !== 8 || chunk[12] !== 0) throw new Error('only 8-bit, non-interlaced PNGs');
      channels = {2: 3, 6: 4}[chunk[9]];
      if (!channels) throw new Error('only RGB and RGBA PNGs');
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let x = 0; x < stride; ++x) {
      const value = raw[y * (stride + 1) + 1 + x];
      const left = x >= channels ? pixels[y * stride + x - channels] : 0;
      const up = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? pixels[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) predicted = left;
      else if (filter === 2) predicted = up;
      else if (filter === 3) predicted = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      pixels[y * stride + x] = (value + predicted) & 0xff;
    }
  }
  return {width, height, channels, pixels};
}

/// How many different colours (in steps of 8 per channel) the region shows.
export function colourCount(image, {left = 0, top = 0, width = image.width, height = image.height} = {}) {
  const colours = new Set();
  for (let y = Math.max(0, Math.floor(top)); y < Math.min(image.height, top + height); ++y) {
    for (let x = Math.max(0, Math.floor(left)); x < Math.min(image.width, left + width); ++x) {
      const i = (y * image.width + x) * image.channels;
      colours.add(((image.pixels[i] >> 3) << 10) | ((image.pixels[i + 1] >> 3) << 5) | (image.pixels[i + 2] >> 3));
    }
  }
  return colours.size;
}
