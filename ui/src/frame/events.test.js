import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';
import { EVENTS } from './events.js';

const SOURCE = join(import.meta.dirname, '..');

// The code of a page file, without its comments and test ids (a screen's test id may read like an
// event name).
function codeOf(file) {
  return readFileSync(file, 'utf8')
    .replace(/^\s*\/\/.*$/gm, '')
    .replace(/data-testid="[^"]*"/g, '');
}

function pageFiles(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'test' ? [] : pageFiles(path);
    return /\.jsx?$/.test(entry.name) && !/\.test\.jsx?$/.test(entry.name) ? [path] : [];
  });
}

describe('event names', () => {
  // A name spelled anywhere else would escape the check against the core's table.
  it('are spelled in the events table only', () => {
    const spelled = [];
    for (const file of pageFiles(SOURCE)) {
      if (file.endsWith('/frame/events.js')) continue;
      const text = codeOf(file);
      for (const name of Object.values(EVENTS)) {
        if (new RegExp(`['"\`]${name}['"\`]`).test(text)) spelled.push(`${relative(SOURCE, file)}: ${name}`);
      }
    }
    expect(spelled).toEqual([]);
  });

  it('are listened for by key', () => {
    const literal = [];
    for (const file of pageFiles(SOURCE)) {
      const text = readFileSync(file, 'utf8');
      for (const match of text.matchAll(/\b(?:useEvent|listen)\(\s*['"`]([^'"`]*)/g)) {
        literal.push(`${relative(SOURCE, file)}: ${match[1]}`);
      }
    }
    expect(literal).toEqual([]);
  });
});
