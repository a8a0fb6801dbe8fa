// Serves the built page (build-wasm/page/) on the loopback address only, for a person's browser or
// the browser test: node web/serve.mjs [FOLDER] [PORT]. Prints the address once it listens; port 0
// takes any free one.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.json': 'application/json',
};

// Resolves to the listening server once it listens; its address is server.url.
export function servePage(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = normalize(join(root, path === '/' ? 'patrol.html' : path));
    // Nothing outside the page's folder is served, whatever the address says.
    if (file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': types[extname(file)] ?? 'application/octet-stream',
                                'Cache-Control': 'no-cache' });
      response.end(body);
    } catch {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found: ' + path + '\n');
    }
  });
  return new Promise((resolved, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      server.url = `http://127.0.0.1:${server.address().port}/patrol.html`;
      resolved(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] ?? fileURLToPath(new URL('../build-wasm/page', import.meta.url));
  const server = await servePage(folder, Number(process.argv[3] ?? 8064));
  console.log(`serving ${resolve(folder)} at ${server.url} (Ctrl+C stops it)`);
}
