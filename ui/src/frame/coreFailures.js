import { t } from './i18n.js';

// The core words some failures in one language only (its French, or the fixed English of a
// process end). The page says the ones a person meets in the page's language: each row is the
// core's wording, the text key that says it, and the names of its parts. A text no row fits is
// shown as the core wrote it.
const FAILURES = [
  [/^Impossible d'exporter l'historique vers (.+): (.*)$/s, 'history.exportFailed', ['path', 'reason']],
  [/^Impossible d'effacer l'historique: (.*)$/s, 'history.clearFailed', ['reason']],
  [/^Impossible d'ouvrir le dossier de quarantaine: (.*)$/s, 'malware.quarantineUnreadable', ['reason']],
  [/^Impossible d'ouvrir le gestionnaire de fichiers : (.*)$/s, 'diskmap.fileManagerFailed', ['reason']],
  [/^Impossible d'ouvrir le dossier (.+?): (.*)$/s, 'duplicates.folderUnreadable', ['path', 'reason']],
  [/^Impossible d'ouvrir le dossier (.+)$/s, 'diskmap.folderUnreadable', ['path']],
  [/^Dossier introuvable : (.+)$/s, 'diskmap.folderMissing', ['path']],
  [/^Fichier trop volumineux \(> (\d+) MB\)$/, 'malware.tooLarge', ['mb']],
  [/^Failed to kill process$/, 'optimizer.killRefused', []],
];

export function failureInLanguage(text) {
  if (typeof text !== 'string') return text;
  for (const [pattern, key, names] of FAILURES) {
    const parts = pattern.exec(text);
    if (!parts) continue;
    const vars = Object.fromEntries(names.map((name, i) => [name, parts[i + 1]]));
    const said = t(key, vars);
    return said === key ? text : said;
  }
  return text;
}
