// The duplicates screen in the real window, on a fixture home: a search that finds the groups,
// one copy kept per group, the others moved to the desktop's Trash after the question.

import assert from "node:assert/strict";
import {
  existsSync,
  mkdirSync,
  readFileSync,
  utimesSync,
  writeFileSync,
} from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { App, freshEnvironment } from "../lib/app.mjs";
import { click, storedItem, textOf, waitForTestId } from "../lib/page.mjs";

let app;
let home;
let env;

// Each file a day older than the next, so "the oldest" is the first written.
let day = 0;
function write(relative, text) {
  const path = join(home, relative);
  mkdirSync(join(path, ".."), { recursive: true });
  writeFileSync(path, text);
  const when = new Date(Date.UTC(2025, 0, 1 + day++));
  utimesSync(path, when, when);
}

const groupCount = () =>
  app.execute(
    "return document.querySelectorAll('[data-testid=\"duplicates-group\"]').length;",
  );

before(async () => {
  env = freshEnvironment();
  home = env.HOME;
  write("Photos/holiday.jpg", "p".repeat(50000));
  write("Backup/old/holiday (1).jpg", "p".repeat(50000));
  write("Backup/holiday.jpg", "p".repeat(50000));
  write("Documents/notes.txt", "the same notes");
  write("Downloads/notes.txt", "the same notes");
  write("Downloads/other.txt", "not the same!!");
  app = await App.start(env);
});

after(async () => {
  await app?.close();
});

test("the search finds the groups, largest waste first, one copy kept in each", async () => {
  await click(app, "nav-duplicates");
  await click(app, "duplicates-search");
  await waitForTestId(app, "duplicates-group", { timeoutMs: 60000 });
  assert.equal(await groupCount(), 2);
  assert.match(await textOf(app, "duplicates-summary"), /^2 groupes · /);
  // Three copies of the photo and two of the notes: four copies to act on, never five.
  assert.equal(await textOf(app, "duplicates-apply"), "Appliquer (3)");
  await app.screenshot("duplicates-groups");
});

test("the copies not kept go to the Trash after the question, the kept ones stay", async () => {
  await click(app, "duplicates-apply");
  await waitForTestId(app, "duplicates-confirmation");
  // The question names each copy that goes; a move to the Trash can be undone, so safe mode,
  // which concerns deletions for good, neither stands in its way nor is turned off by it.
  const question = await textOf(app, "duplicates-confirmation-sentence");
  assert.match(question, /^Mettre 3 fichiers \(97\.67 KB\) à la corbeille : /);
  assert.match(question, /Backup\/holiday\.jpg/);
  assert.match(question, /Downloads\/notes\.txt/);
  assert.equal(await textOf(app, "safe-mode-note"), null);
  const settingsBefore = await storedItem(app, "appSettings");
  await click(app, "duplicates-confirm");
  await waitForTestId(app, "duplicates-outcome", { timeoutMs: 30000 });
  assert.match(
    await textOf(app, "duplicates-outcome"),
    /^✓ 3 fichiers \(97\.67 KB\) mis à la corbeille ; la place revient quand la corbeille est vidée/,
  );
  assert.equal(await storedItem(app, "appSettings"), settingsBefore);
  assert.equal(await textOf(app, "safe-mode-notice"), null);
  const trash = join(env.XDG_DATA_HOME, "Trash");
  // The oldest copy of each group is kept; the fixture wrote them in order.
  assert.ok(existsSync(join(home, "Photos/holiday.jpg")));
  assert.ok(existsSync(join(home, "Documents/notes.txt")));
  assert.ok(!existsSync(join(home, "Backup/holiday.jpg")));
  assert.equal(readFileSync(join(trash, "files/notes.txt"), "utf8"), "the same notes");
  assert.match(
    readFileSync(join(trash, "info/notes.txt.trashinfo"), "utf8"),
    new RegExp(`^\\[Trash Info\\]\\nPath=${join(home, "Downloads/notes.txt")}\\nDeletionDate=`),
  );
  assert.equal(await groupCount(), 0);
});
