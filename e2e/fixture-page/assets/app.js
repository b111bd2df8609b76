// Stand-in page: the smallest bridge client that keeps the page <-> core contract, plus a screen
// that shows the home folder answered by the core.

const listeners = new Map();

// Core events arrive here; each listener of the name gets {event, payload}.
window.__brivantorEvent = (event, payload) => {
  for (const handler of listeners.get(event) ?? []) handler({ event, payload });
};

export function listen(event, handler) {
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event).add(handler);
  return () => listeners.get(event).delete(handler);
}

// Resolves with the command's JSON result; rejects with the core's plain error text.
export async function invoke(cmd, args = {}) {
  const handler = window.webkit?.messageHandlers?.brivantor;
  if (!handler) throw "the Brivantor window is not available (no native bridge)";
  try {
    return JSON.parse(await handler.postMessage({ cmd, args }));
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
}

function show(homeText) {
  const main = document.createElement("main");
  const logo = document.createElement("img");
  logo.src = "/icon.png";
  logo.alt = "";
  const title = document.createElement("h1");
  title.textContent = "Brivantor";
  const home = document.createElement("p");
  home.append("Home folder: ");
  const code = document.createElement("code");
  code.id = "home";
  code.textContent = homeText;
  home.append(code);
  main.append(logo, title, home);
  document.getElementById("root").replaceChildren(main);
}

invoke("get_home_dir_cmd").then(show, (error) => show(`error: ${error}`));
