// What sw-files.js, which tools/release.py writes beside sw.js, defines for the worker: the
// release's name and each file it keeps (the address itself as "./") with the first 128 bits of its SHA-256 in hex.
declare const PELMORO_RELEASE: { release: string; files: Record<string, string> };
