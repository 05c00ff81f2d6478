// Serves the browser build's page (build-web/web) for scripts/play-web and the page's tests.
//
//   node src/platform/web/page_server.mjs [DIR] [--bind ADDR] [--port N]
//
// Only files inside DIR are served; each answer is compressed with gzip when the browser takes
// it (the page, the script, the wasm and the packed assets shrink to about a third), and no
// answer is cached, so a rebuilt page is what the next reload gets. Prints
// "serving DIR at http://ADDR:PORT/" once it listens; runs until interrupted.
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.json': 'application/json',
};

/// Starts serving `directory`; resolves to the node:http server once it listens.
export function servePage(directory, {bind = '127.0.0.1', port = 8080} = {}) {
  const root = resolve(directory);
  const compressed = new Map();  // path -> {mtimeMs, bytes}
  const server = createServer(async (request, response) => {
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://page/').pathname);
      const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
      if (file !== root && !file.startsWith(root + sep)) {
        throw Object.assign(new Error('outside'), {code: 'ENOENT'});
      }
      const info = await stat(file);
      const headers = {'Content-Type': kTypes[extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-cache'};
      let body;
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let cached = compressed.get(file);
        if (!cached || cached.mtimeMs !== info.mtimeMs) {
          cached = {mtimeMs: info.mtimeMs, bytes: gzipSync(await readFile(file), {level: 6})};
          compressed.set(file, cached);
        }
        body = cached.bytes;
        headers['Content-Encoding'] = 'gzip';
      } else {
        body = await readFile(file);
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    } catch (error) {
      response.writeHead(error.code === 'ENOENT' || error.code === 'EISDIR' ? 404 : 500, {'Content-Type': 'text/plain'});
      response.end(error.code === 'ENOENT' || error.code === 'EISDIR' ? 'not found\n' : 'error\n');
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, bind, () => resolvePromise(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  let directory = 'build-web/web';
  let bind = '127.0.0.1';
  let port = 8080;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--bind') bind = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else directory = args[i];
  }
  const server = await servePage(directory, {bind, port});
  const address = server.address();
  const host = address.family === 'IPv6' ? `[${address.address}]` : address.address;
  console.log(`serving ${resolve(directory)} at http://${host}:${address.port}/`);
}
