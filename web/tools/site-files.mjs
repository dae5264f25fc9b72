// The site's files under the names they are served by: every file but the document, the
// manifest and the service worker with its list carries its content's hash
// (page.0123456789ab.css), which tools/release.py gives it.
import { readdirSync } from "node:fs";

const HASHED = /^(.+)\.[0-9a-f]{12}(\.[^.]+)$/;

// page.0123456789ab.css -> page.css; a name without a hash stays as it is.
export const logicalName = (file) => file.replace(HASHED, "$1$2");

// The name the file called logical (page.css) has in the site folder.
export function siteFile(site, logical) {
  const found = readdirSync(site).filter((file) => logicalName(file) === logical);
  if (found.length !== 1) throw new Error(`${site} has ${found.length} files ${logical}`);
  return found[0];
}
