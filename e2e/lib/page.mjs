// What the tests do to the page as a user would: press things by their data-testid, pick options,
// read texts and computed styles. Presses go through WebDriver, so React sees real events.

export const byTestId = (testId) => `[data-testid="${testId}"]`;

export async function click(app, testId) {
  const element = await app.waitFor(() => app.session.findElement(byTestId(testId)), {
    what: `${testId} to appear`,
  });
  await app.session.command("POST", `/element/${element}/click`, {});
}

// Picks the option with `value` in the drop-down list `testId`, by pressing the option itself.
export async function choose(app, testId, value) {
  const option = await app.waitFor(
    () => app.session.findElement(`${byTestId(testId)} option[value="${value}"]`),
    { what: `option ${value} of ${testId}` },
  );
  await app.session.command("POST", `/element/${option}/click`, {});
}

// The element's visible text, or null when the page does not show it.
export function textOf(app, testId) {
  return app.execute(
    "const element = document.querySelector(arguments[0]); return element ? element.innerText : null;",
    [byTestId(testId)],
  );
}

export function waitForTestId(app, testId, options = {}) {
  return app.waitFor(
    () => app.execute("return !!document.querySelector(arguments[0]);", [byTestId(testId)]),
    { what: `${testId} to appear`, ...options },
  );
}

export function waitForGone(app, testId, options = {}) {
  return app.waitFor(
    () => app.execute("return !document.querySelector(arguments[0]);", [byTestId(testId)]),
    { what: `${testId} to go`, ...options },
  );
}

// Computed style properties of the first element matching `css`.
export function styleOf(app, css, properties) {
  return app.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const style = getComputedStyle(element);
     return Object.fromEntries(arguments[1].map((name) => [name, style.getPropertyValue(name)]));`,
    [css, properties],
  );
}

// Page storage as the page sees it.
export function storedItem(app, key) {
  return app.execute("return localStorage.getItem(arguments[0]);", [key]);
}

// A computed colour as [r, g, b], whatever notation the engine reports it in (oklch, oklab, rgb).
export function colorOf(app, css, property) {
  return app.execute(
    `const element = document.querySelector(arguments[0]);
     if (!element) return null;
     const canvas = document.createElement("canvas");
     canvas.width = canvas.height = 1;
     const context = canvas.getContext("2d", { willReadFrequently: true });
     context.fillStyle = getComputedStyle(element).getPropertyValue(arguments[1]);
     context.fillRect(0, 0, 1, 1);
     return [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];`,
    [css, property],
  );
}

// True when two [r, g, b] colours differ by at most `tolerance` in every channel.
export const sameColor = (a, b, tolerance = 2) =>
  Array.isArray(a) &&
  a.length === 3 &&
  a.every((channel, i) => Math.abs(channel - b[i]) <= tolerance);
