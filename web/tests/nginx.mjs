// Debian's nginx as an ordinary static host of the page: its stock mime.types and `gzip on`, as
// its own nginx.conf has them, serving a folder that holds copies of the site under sub-paths.
// Each server is the test's own process (daemon off) with its configuration, pid, logs and
// temporary files in a folder of its own, on a free loopback port; stop() ends it and removes
// the folder.
import { spawn } from "node:child_process";
import { chmod, mkdir, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { WAIT_MS, freePort } from "./support.mjs";

export const NGINX = process.env.PELMORO_NGINX ?? "/usr/sbin/nginx";

// The folder served as the host's root, with what the tests put in it (copies of the site).
// Options: maxAge (seconds) sends Cache-Control: max-age on every answer, as many hosts do;
// noRedirect lists sub-paths (such as /giochi/pelmoro) that the host answers with the folder's
// index.html instead of redirecting to the address with the slash.
export async function startNginx({ maxAge = null, noRedirect = [] } = {}) {
  const home = await mkdtemp(join(tmpdir(), "pelmoro-nginx-"));
  const root = join(home, "www");
  const temp = join(home, "temp");
  await mkdir(root);
  await mkdir(temp);
  // The workers run as nobody when the test runs as root: they must reach the site.
  await chmod(home, 0o755);
  await chmod(root, 0o755);
  const port = await freePort();
  const exact = noRedirect
    .map((path) => `    location = ${path} { rewrite ^ ${path}/index.html break; }\n`)
    .join("");
  const config = `daemon off;
worker_processes 1;
pid ${home}/nginx.pid;
error_log ${home}/error.log warn;
events { worker_connections 64; }
http {
  include /etc/nginx/mime.types;
  default_type application/octet-stream;
  sendfile on;
  gzip on;
  access_log ${home}/access.log;
  client_body_temp_path ${temp}/body;
  proxy_temp_path ${temp}/proxy;
  fastcgi_temp_path ${temp}/fastcgi;
  uwsgi_temp_path ${temp}/uwsgi;
  scgi_temp_path ${temp}/scgi;
  server {
    listen 127.0.0.1:${port};
    root ${root};
${maxAge === null ? "" : `    add_header Cache-Control "max-age=${maxAge}" always;\n`}${exact}  }
}
`;
  await writeFile(join(home, "nginx.conf"), config);
  const child = spawn(NGINX, ["-e", join(home, "error.log"), "-p", home, "-c", "nginx.conf"], {
    stdio: ["ignore", "inherit", "inherit"],
  });
  // A missing nginx fails the test with its reason, as it would under CI.
  const exited = new Promise((done) => {
    child.once("exit", (code, signal) => done({ code, signal }));
    child.once("error", (error) => done({ code: `${NGINX}: ${error.message}` }));
  });
  const failed = exited.then(({ code }) => {
    throw new Error(`nginx ended (${code}) before it served`);
  });
  failed.catch(() => {});
  const url = `http://127.0.0.1:${port}`;
  const deadline = Date.now() + WAIT_MS;
  try {
    for (;;) {
      const answered = await Promise.race([
        fetch(`${url}/`).then(
          () => true,
          () => false,
        ),
        failed,
      ]);
      if (answered) break;
      if (Date.now() > deadline) throw new Error(`nginx did not answer on ${url}`);
      await new Promise((done) => setTimeout(done, 100));
    }
  } catch (error) {
    child.kill("SIGTERM");
    await exited;
    const log = await readFile(join(home, "error.log"), "utf-8").catch(() => "");
    await rm(home, { recursive: true, force: true });
    throw new Error(`${error.message}\n${log}`, { cause: error });
  }
  let stopped = null;
  return {
    root,
    url,
    // Ends the server (a host gone away, or the player offline); the folder stays until close.
    stop() {
      if (stopped === null) {
        child.kill("SIGTERM");
        stopped = exited;
      }
      return stopped;
    },
    async close() {
      await this.stop();
      await rm(home, { recursive: true, force: true });
    },
  };
}
