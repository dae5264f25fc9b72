// A small static server for the site: its own files only, with the types a browser needs for the
// manifest, the service worker and the scripts, and the page's Content-Security-Policy as a
// header too. Nothing outside the site's folder is ever served.
//   usage: node serve.mjs <site folder> [port] [host] [max-age in seconds]
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { extname, join, normalize, resolve, sep } from "node:path";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".jpg": "image/jpeg",
  ".wasm": "application/wasm",
  ".txt": "text/plain; charset=utf-8",
};

// The page's own policy, from its meta element, with what only a header can say. The policy
// names no manifest-src, which WebKit does not know and reports as an error on every load: the
// manifest falls back to default-src, which is 'self' for that reason, while every other kind of
// fetch is named with what it may load ('none' where the page loads nothing of the kind).
async function contentSecurityPolicy(base) {
  const page = await readFile(join(base, "index.html"), "utf-8");
  const policy = /http-equiv="Content-Security-Policy" content="([^"]*)"/.exec(page);
  if (!policy) throw new Error(`${base}/index.html has no Content-Security-Policy`);
  return `${policy[1]}; frame-ancestors 'none'`;
}

// Starts serving root; resolves to the server once it listens. Every answer says no-cache (the
// browser asks again each time), or with maxAge (seconds) lets the browser keep it that long
// without asking, as many static hosts do.
export async function serve(root, port = 8080, host = "127.0.0.1", { maxAge = null } = {}) {
  const base = resolve(root);
  const policy = await contentSecurityPolicy(base);
  const server = createServer(async (request, response) => {
    const headers = {
      "Content-Security-Policy": policy,
      "X-Content-Type-Options": "nosniff",
      "Referrer-Policy": "no-referrer",
      "Cache-Control": maxAge === null ? "no-cache" : `max-age=${maxAge}`,
    };
    try {
      if (request.method !== "GET" && request.method !== "HEAD") {
        response.writeHead(405, { ...headers, Allow: "GET, HEAD" }).end();
        return;
      }
      let path = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
      if (path.endsWith("/")) path += "index.html";
      const file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) throw new Error("outside the site");
      if (!(await stat(file)).isFile()) throw new Error("not a file");
      const body = await readFile(file);
      response.writeHead(200, {
        ...headers,
        "Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
        "Content-Length": body.length,
      });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404, { ...headers, "Content-Type": "text/plain; charset=utf-8" });
      response.end("Not found\n");
    }
  });
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, port = "8080", host = "127.0.0.1", maxAge] = process.argv.slice(2);
  if (!root) {
    console.error("usage: node serve.mjs <site folder> [port] [host] [max-age in seconds]");
    process.exit(2);
  }
  const server = await serve(root, Number(port), host, {
    maxAge: maxAge === undefined ? null : Number(maxAge),
  });
  const { port: bound } = server.address();
  console.log(`Pelmoro is served on http://${host}:${bound}/ (Ctrl+C stops)`);
}
