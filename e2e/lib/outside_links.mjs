// Makes the system's "open this web address" go to a recorder instead of a browser, so tests can
// see which links the window handed to the system.

import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

// Installs the recorder as the default http/https handler of `env` (from freshEnvironment()) and
// returns a function that lists the addresses opened so far.
export function recordOutsideLinks(env) {
  const record = join(env.HOME, "opened-links");
  const recorder = join(env.HOME, "record-link");
  writeFileSync(recorder, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(recorder, 0o755);
  const applications = join(env.XDG_DATA_HOME, "applications");
  mkdirSync(applications, { recursive: true });
  writeFileSync(
    join(applications, "record-link.desktop"),
    "[Desktop Entry]\nType=Application\nName=Record link\n" +
      `Exec=${recorder} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
  );
  writeFileSync(
    join(env.XDG_CONFIG_HOME, "mimeapps.list"),
    "[Default Applications]\n" +
      "x-scheme-handler/http=record-link.desktop\nx-scheme-handler/https=record-link.desktop\n",
  );
  return () => (existsSync(record) ? readFileSync(record, "utf8").split("\n").filter(Boolean) : []);
}
