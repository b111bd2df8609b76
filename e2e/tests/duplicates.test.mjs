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

// Types `text` into the field `testId` as a person would, then presses Enter.
async function typeInto(testId, text) {
  const element = await app.session.findElement(`[data-testid="${testId}"]`);
  await app.session.command("POST", `/element/${element}/value`, { text: `${text}\uE007` });
}

const fates = () =>
  app.execute(
    "return [...document.querySelectorAll('[data-testid=\"duplicates-fate\"]')].map((f) => f.textContent);",
  );

test("the search finds the groups, largest waste first, one copy kept in each", async () => {
  await click(app, "nav-duplicates");
  // The focus follows the person to the screen they chose.
  await app.waitFor(
    () => app.execute("const a = document.activeElement; return a.tagName === 'H2' && a.textContent === 'Doublons';"),
    { what: "the focus on the screen's heading" },
  );
  await click(app, "duplicates-search");
  await waitForTestId(app, "duplicates-group", { timeoutMs: 60000 });
  assert.equal(await groupCount(), 2);
  assert.match(await textOf(app, "duplicates-summary"), /^2 groupes · /);
  // Three copies of the photo and two of the notes: four copies to act on, never five.
  assert.equal(await textOf(app, "duplicates-apply"), "Appliquer (3)");
  // Every copy says what happens to it: the oldest of each group stays, the others go.
  assert.deepEqual(
    (await fates()).sort(),
    ["Gardé", "Gardé", "À la corbeille", "À la corbeille", "À la corbeille"].sort(),
  );
  await app.screenshot("duplicates-groups");
});

test("the results stay when the screen is left and shown again", async () => {
  await click(app, "nav-history");
  await click(app, "nav-duplicates");
  await waitForTestId(app, "duplicates-group");
  assert.equal(await groupCount(), 2);
  assert.equal(await textOf(app, "duplicates-apply"), "Appliquer (3)");
});

test("the copies not kept go to the Trash after the question, the kept ones stay", async () => {
  await click(app, "duplicates-apply");
  await waitForTestId(app, "duplicates-confirmation");
  // The question names each copy that goes; a move to the Trash can be undone, so safe mode,
  // which concerns deletions for good, neither stands in its way nor is turned off by it.
  const question = await textOf(app, "duplicates-confirmation-sentence");
  assert.match(question, /^Mettre 3 fichiers \(97\.67 KB\) à la corbeille : /);
  // Long paths are cut in the middle: each file keeps its own name.
  assert.match(question, /\/holiday\.jpg, /);
  assert.match(question, /\/notes\.txt \?/);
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

test("a mistyped folder is an error, and files of a reference folder are never ticked", async () => {
  write("Photos/sunset.jpg", "s".repeat(40000));
  write("Archive/sunset.jpg", "s".repeat(40000));
  write("Archive/old/sunset.jpg", "s".repeat(40000));
  await typeInto("duplicates-references-input", "~/Archiv");
  await click(app, "duplicates-search");
  await waitForTestId(app, "duplicates-error", { timeoutMs: 60000 });
  assert.match(await textOf(app, "duplicates-error"), /Archiv/);
  assert.equal(await groupCount(), 0);

  await app.execute(
    "document.querySelector('[data-testid=\"duplicates-references-item\"] button').click();",
  );
  await typeInto("duplicates-references-input", "~/Archive");
  await click(app, "duplicates-search");
  await waitForTestId(app, "duplicates-group", { timeoutMs: 60000 });
  // Both copies in the reference folder are kept; only the other one can go.
  assert.deepEqual((await fates()).sort(), ["Gardé", "Gardé (dossier de référence)", "À la corbeille"].sort());
  assert.equal(await textOf(app, "duplicates-apply"), "Appliquer (1)");
});
