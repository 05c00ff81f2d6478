// Headless Chromium driven through the DevTools protocol, for the page's tests and
// measurements: one fresh browser per use, with an empty profile of its own, on 127.0.0.1 only.
//
// Chromium is found in $ARMORFRONT_CHROMIUM, else as chromium or chromium-browser on PATH.
// WebGL 2 is drawn by SwiftShader (software), so no GPU is needed.
import {spawn, execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';

/// The Chromium binary, or null when there is none.
export function findChromium() {
  if (process.env.ARMORFRONT_CHROMIUM) return process.env.ARMORFRONT_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'}).trim() || null;
    } catch {
      // not this one
    }
  }
  return null;
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

export class Browser {
  /// Starts Chromium and opens a page of `width` x `height` CSS pixels at `deviceScaleFactor`,
  /// with touch events on (a phone's screen).
  static async launch({width = 390, height = 780, deviceScaleFactor = 2} = {}) {
    const binary = findChromium();
    if (!binary) throw new Error('no chromium on PATH (scripts/install-deps --web installs it)');
    const profile = mkdtempSync(join(tmpdir(), 'armorfront-chromium-'));
    const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-first-run',
                  '--no-default-browser-check', '--disable-background-networking', '--disable-component-update',
                  '--disable-sync', '--disable-extensions', '--mute-audio', '--autoplay-policy=no-user-gesture-required',
                  '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                  '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
                  `--window-size=${width},${height}`, 'about:blank'];
    // Chromium refuses to start its sandbox as root; only then is it turned off.
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    // Its own process group, so that closing ends its helper processes too.
    const child = spawn(binary, args, {stdio: ['ignore', 'ignore', 'pipe'], detached: true});
    const endpoint = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('chromium did not start: ' + text)), 30000);
      child.stderr.on('data', (chunk) => {
        text += chunk;
        const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
      child.once('exit', (code) => reject(new Error(`chromium exited with ${code}: ${text}`)));
    });
    const browser = new Browser(child, profile, endpoint);
    await browser._openPage(width, height, deviceScaleFactor);
    return browser;
  }

  constructor(child, profile, endpoint) {
    this._child = child;
    this._profile = profile;
    this._endpoint = endpoint;
    this._nextId = 1;
    this._pending = new Map();
    this._listeners = [];
    this.console = [];
  }

  async _connect(url) {
    const socket = new WebSocket(url);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error('no DevTools connection to ' + url));
    });
    socket.onmessage = (event) => {
      const message = JSON.parse(event.data);
      if (message.id && this._pending.has(message.id)) {
        const {resolve, reject} = this._pending.get(message.id);
        this._pending.delete(message.id);
        if (message.error) reject(new Error(message.error.message));
        else resolve(message.result);
      } else if (message.method) {
        this._event(message);
      }
    };
    return socket;
  }

  _event(message) {
    if (message.method === 'Runtime.consoleAPICalled') {
      this.console.push(message.params.args.map((arg) => arg.value ?? arg.description).join(' '));
    } else if (message.method === 'Runtime.exceptionThrown') {
      this.console.push('exception: ' + message.params.exceptionDetails.exception?.description);
    }
    this._listeners = this._listeners.filter((listener) => !listener(message));
  }

  /// Sends one protocol command to the page's session.
  send(method, params = {}) {
    const id = this._nextId++;
    const message = {id, method, params};
    if (this._session) message.sessionId = this._session;
    this._socket.send(JSON.stringify(message));
    return new Promise((resolve, reject) => this._pending.set(id, {resolve, reject}));
  }

  async _openPage(width, height, deviceScaleFactor) {
    this._socket = await this._connect(this._endpoint);
    const {targetId} = await this.send('Target.createTarget', {url: 'about:blank'});
    const {sessionId} = await this.send('Target.attachToTarget', {targetId, flatten: true});
    this._session = sessionId;
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Network.enable');
    await this.send('Emulation.setDeviceMetricsOverride', {width, height, deviceScaleFactor, mobile: true});
    await this.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
    this._transferred = new Map();
    this._listeners.push((message) => {
      if (message.method === 'Network.loadingFinished') {
        this._transferred.set(message.params.requestId, message.params.encodedDataLength);
      } else if (message.method === 'Network.responseReceived') {
        this._urls = this._urls || new Map();
        this._urls.set(message.params.requestId, message.params.response.url);
      }
      return false;
    });
  }

  /// Bytes moved over the network per address since the page was opened.
  transferred() {
    const byUrl = {};
    for (const [id, bytes] of this._transferred) byUrl[(this._urls && this._urls.get(id)) || id] = bytes;
    return byUrl;
  }

  /// Loads `url` and waits for its load event.
  async goto(url) {
    const loaded = new Promise((resolve) => this._listeners.push((m) => m.method === 'Page.loadEventFired' && (resolve(), true)));
    await this.send('Page.navigate', {url});
    await loaded;
  }

  async reload() {
    const loaded = new Promise((resolve) => this._listeners.push((m) => m.method === 'Page.loadEventFired' && (resolve(), true)));
    await this.send('Page.reload', {ignoreCache: true});
    await loaded;
  }

  /// The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', {expression, awaitPromise: true, returnByValue: true});
    if (result.exceptionDetails) throw new Error(result.exceptionDetails.exception?.description || 'evaluation failed');
    return result.result.value;
  }

  /// Waits until `expression` is truthy in the page; its value, or an error after `timeoutMs`.
  async waitFor(expression, timeoutMs, what = expression) {
    const end = Date.now() + timeoutMs;
    while (Date.now() < end) {
      const value = await this.evaluate(expression).catch(() => undefined);
      if (value) return value;
      await sleep(100);
    }
    throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}; console:\n` + this.console.slice(-20).join('\n'));
  }

  /// A finger taps at (x, y) in CSS pixels: a real touch start and end.
  async tap(x, y) {
    const point = {x, y, id: 1, radiusX: 2, radiusY: 2, force: 1};
    await this.send('Input.dispatchTouchEvent', {type: 'touchStart', touchPoints: [point]});
    await sleep(60);
    await this.send('Input.dispatchTouchEvent', {type: 'touchEnd', touchPoints: []});
  }

  /// The page as PNG bytes.
  async screenshot() {
    const {data} = await this.send('Page.captureScreenshot', {format: 'png'});
    return Buffer.from(data, 'base64');
  }

  async close() {
    try {
      this._socket?.close();
    } catch {
      // already closed
    }
    const signalGroup = (signal) => {
      try {
        process.kill(-this._child.pid, signal);
      } catch {
        // the group has ended
      }
    };
    signalGroup('SIGTERM');
    await new Promise((resolve) => {
      if (this._child.exitCode !== null) return resolve();
      const timer = setTimeout(() => { signalGroup('SIGKILL'); resolve(); }, 5000);
      this._child.once('exit', () => { clearTimeout(timer); resolve(); });
    });
    // Helpers may still be writing their last files into the profile for a moment.
    rmSync(this._profile, {recursive: true, force: true, maxRetries: 10, retryDelay: 100});
  }
}
