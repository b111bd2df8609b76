// A long path cut in its middle, so the start of the folder and the file name both stay in view:
// "/home/u/.cache/moz…/cache2/entries/8F3A". The whole path stays in the row's title.
export const PATH_SHOWN = 64;

export function middleCut(path, max = PATH_SHOWN) {
  const text = String(path ?? '');
  if (text.length <= max) return text;
  const slash = Math.max(text.lastIndexOf('/', text.length - 2), text.lastIndexOf('\\', text.length - 2));
  const name = slash >= 0 ? text.slice(slash) : text;
  // The name is kept whole when it leaves room for a little of the start; else both are cut.
  const tail = name.length <= max - 8 ? name : text.slice(text.length - Math.ceil((max - 1) / 2));
  const head = text.slice(0, max - 1 - tail.length);
  return `${head}…${tail}`;
}
