// Paths arrive as the core writes them: a byte that is not UTF-8 is U+FFFD and its two hex digits,
// and a real U+FFFD is written that way byte by byte. That text must go back to the core unchanged
// (it names the file); for people, each such run reads as the bytes it stands for, shown as UTF-8
// with a replacement mark where a byte fits no character.
const ESCAPED_BYTES = /(?:\uFFFD[0-9a-fA-F]{2})+/g;

export function readablePath(text) {
  if (typeof text !== 'string' || !text.includes('\uFFFD')) return text;
  return text.replace(ESCAPED_BYTES, (run) => {
    const bytes = new Uint8Array(run.length / 3);
    for (let i = 0; i < bytes.length; i += 1) {
      bytes[i] = parseInt(run.slice(i * 3 + 1, i * 3 + 3), 16);
    }
    return new TextDecoder('utf-8').decode(bytes);
  });
}
