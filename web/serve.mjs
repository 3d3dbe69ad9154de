// serve.mjs - a static web server for the page's folder on 127.0.0.1, for the browser test,
// the picture of the page and anyone without another server at hand:
//     node web/serve.mjs build-web/site [PORT]
// serves it at http://127.0.0.1:PORT/ (8000 unless given) until stopped.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

// Serves the files of folder on 127.0.0.1 at port (0: any free one). Resolves with the
// origin, the list of files served ({ name, bytes }, in order) and a close function.
export async function serve(folder, port = 0) {
    const root = path.resolve(folder);
    const served = [];
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
        const file = path.join(root, name === '/' ? 'index.html' : name);
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404).end();
            return;
        }
        const body = fs.readFileSync(file);
        served.push({ name, bytes: body.length });
        response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
        response.end(body);
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
    });
    return { origin: `http://127.0.0.1:${server.address().port}`, served, close: () => server.close() };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const [folder, port] = process.argv.slice(2);
    if (!folder || !fs.existsSync(path.join(folder, 'index.html'))) {
        console.error('usage: node serve.mjs FOLDER [PORT] (FOLDER with index.html, e.g. build-web/site)');
        process.exit(2);
    }
    const { origin } = await serve(folder, Number(port || 8000));
    console.log(`Serving ${folder} at ${origin}/ (Ctrl+C stops)`);
}
