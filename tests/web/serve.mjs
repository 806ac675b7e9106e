// A static server for the site on 127.0.0.1, on a free port: what the web
// tests and the web benchmark load the page from. onrequest, when given,
// hears every path asked for. options.headers are sent with every answer
// (a Content-Security-Policy, say); options.missing lists files answered
// with 404 as if they were not there, options.empty files answered with
// nothing (200, an empty body).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname } from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png' };

export async function serve(site, onrequest = () => {}, options = {}) {
  const headers = options.headers || {};
  const missing = options.missing || [];
  const empty = options.empty || [];
  const server = createServer(async (req, res) => {
    // The path as asked (a URL parser would take '//host/...' for a host);
    // the file is its last part, so any folder serves the site.
    const path = req.url.split('?')[0];
    onrequest(path);
    const last = path.slice(path.lastIndexOf('/') + 1);
    const file = last === '' ? 'index.html' : last.replace(/\.\./g, '');
    try {
      if (missing.includes(file)) throw new Error('missing');
      const body = empty.includes(file) ? Buffer.alloc(0) : await readFile(join(site, file));
      res.writeHead(200, { ...headers,
        'Content-Type': types[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404, headers);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}
