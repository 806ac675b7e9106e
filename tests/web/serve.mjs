// A static server for the site on 127.0.0.1, on a free port: what the web
// tests and the web benchmark load the page from. onrequest, when given,
// hears every path asked for.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { join, extname } from 'node:path';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

export async function serve(site, onrequest = () => {}) {
  const server = createServer(async (req, res) => {
    // The path as asked (a URL parser would take '//host/...' for a host);
    // the file is its last part, so any folder serves the site.
    const path = req.url.split('?')[0];
    onrequest(path);
    const last = path.slice(path.lastIndexOf('/') + 1);
    const file = last === '' ? 'index.html' : last.replace(/\.\./g, '');
    try {
      const body = await readFile(join(site, file));
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, base: `http://127.0.0.1:${server.address().port}/` };
}
