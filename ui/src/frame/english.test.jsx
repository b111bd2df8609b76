import { describe, expect, it } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { App } from '../App.jsx';
import { Cleaner } from '../cleaner/Cleaner.jsx';
import { Browser } from '../browser/Browser.jsx';
import { Malware } from '../malware/Malware.jsx';
import { Optimizer } from '../optimizer/Optimizer.jsx';
import { Settings } from '../settings/Settings.jsx';
import { DiskMap } from '../diskmap/DiskMap.jsx';
import { Duplicates } from '../duplicates/Duplicates.jsx';
import { Help } from '../help/Help.jsx';
import { fakeBridge } from '../test/fakeBridge.js';
import { cleanerScan } from '../test/cleanScan.js';

// A French word or letter in what an English window shows means a text without its English form.
// Text marked as French (lang="fr", the language list's "Français") is allowed.
const FRENCH =
  /[àâçéèêëîïôûùüÿœæ]|\b(le|la|les|des|du|une|et|sur|pour|avec|dans|aucun|aucune|fichiers?|dossiers?|supprimer|analyser|analyse|nettoyer|nettoyage|taille|chemin|annuler|fermer|arrêter|menaces?|quarantaine|paramètres|démarrage|rapide|complet|personnalisé|chargement|mode sûr)\b/i;

function frenchTexts(root = document.body) {
  const found = [];
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  for (let node = walker.currentNode; node; node = walker.nextNode()) {
    const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : node;
    if (element?.closest('[lang="fr"]')) continue;
    const texts =
      node.nodeType === Node.TEXT_NODE
        ? [node.textContent]
        : ['aria-label', 'title', 'placeholder'].map((name) => node.getAttribute(name) ?? '');
    for (const text of texts) if (FRENCH.test(text)) found.push(text.trim());
  }
  return found;
}

const KB = 1024;
const SCAN = cleanerScan(
  {
    firefox: { cache: [['/home/u/.cache/mozilla/firefox/p/cache2/entries/A', 512 * KB]] },
    chromium: { cache: [['/home/u/.cache/chromium/Default/Cache/f_1', 512 * KB]] },
    thumbnails: { cache: [['/home/u/.cache/thumbnails/normal/a.png', 2 * KB]] },
    apt: { archives: [['/var/cache/apt/archives/x.deb', KB]] },
    other_logs: { logs: [['/home/u/.local/state/x.log', KB]] },
  },
  { running: ['chromium'] },
);
const STATS = {
  total_size: 5e11,
  used_size: 2e11,
  free_size: 3e11,
  percentage_used: 40,
  large_files_count: 2,
  large_files_size: 3e8,
};
const HOME_MAP = {
  root_path: '/home/u',
  unreadable: 0,
  tree: {
    name: 'u',
    kind: 'folder',
    size: 3000,
    apparent_size: 3000,
    files: 2,
    folders: 1,
    children: [
      { name: 'Videos', kind: 'folder', size: 2000, apparent_size: 2000, files: 1, folders: 0 },
      { name: 'notes.txt', kind: 'file', size: 1000, apparent_size: 1000, files: 1, folders: 0 },
    ],
  },
};

function machine() {
  return fakeBridge({
    analyze_disk_cmd: () => STATS,
    scan_for_cleaning_cmd: () => SCAN,
    find_large_files_with_progress_cmd: () => [{ path: '/home/u/disk.iso', size: 3e8, size_mb: 286.1 }],
    delete_files_cmd: ({ paths }) => ({ deleted: paths.length, freed: 1 }),
    clean_cleaners_cmd: () => ({ files_deleted: 1, space_freed: 1, cleaners: [], notes: [] }),
    is_clamav_available_cmd: () => true,
    get_clamav_info_cmd: () => ({ version: '1.4.6', is_ready: true, signatures_loaded: 100 }),
    // An old system set: the panel, its version line and its warning all show.
    get_signature_set_cmd: () => ({
      folder: '/var/lib/clamav',
      origin: 'system',
      version: 27500,
      built_at: '2026-12-01T08:00:00Z',
      age_days: 13,
      stale: true,
      test_only: false,
      complete: true,
      loaded: true,
    }),
    get_home_dir_cmd: () => '/home/u',
    clamav_scan_directory_cmd: () => [
      { path: '/home/u/Downloads/eicar.com', is_infected: true, virus_name: 'Eicar', error: null, scan_time_ms: 3 },
    ],
    list_quarantine_cmd: () => [
      {
        id: '1',
        original_path: '/home/u/a.exe',
        size: 68,
        reason: 'Eicar',
        quarantined_at: '2026-12-13T17:00:00Z',
      },
    ],
    get_system_performance_cmd: () => ({ cpu_usage: 10, memory_usage: 20, disk_usage: 30 }),
    get_memory_hogs_cmd: () => [{ name: 'code', pid: 77, memory_mb: 400, memory_percent: 5, access: 'own' }],
    get_startup_programs_cmd: () => [{ name: 'agent', path: '/usr/bin/agent', enabled: true, size: 0 }],
    disk_map_cmd: () => HOME_MAP,
    move_to_trash_cmd: ({ paths }) => ({ trashed: paths.length, size: 3e8, failed: [] }),
    find_duplicates_cmd: () => ({
      status: 'completed',
      groups: [
        {
          size: 2048,
          wasted: 2048,
          files: [
            { path: '/home/u/a.jpg', size: 2048, modified: '2026-01-01T00:00:00Z', reference: false },
            { path: '/home/u/b.jpg', size: 2048, modified: '2026-02-01T00:00:00Z', reference: true },
          ],
        },
      ],
      wasted_bytes: 2048,
      unreadable: 1,
    }),
    resolve_duplicates_cmd: () => ({
      status: 'completed',
      groups: [{ action: 'trash', files: [{ path: '/home/u/a.jpg', outcome: 'trashed' }], freed: 2048 }],
      freed: 2048,
    }),
  });
}

// Each case shows a screen in English and walks it through the states a person meets.
const CASES = [
  ['the frame and the dashboard', () => render(<App />), async () => screen.findByTestId('disk-usage-value')],
  [
    'the cleaner, its results, details and question',
    () => render(<Cleaner />),
    async () => {
      await userEvent.click(screen.getByTestId('cleaner-scan'));
      await screen.findByTestId('cleaner-totals');
      expect(frenchTexts()).toEqual([]);
      await userEvent.click(screen.getByTestId('application-details-thumbnails'));
      expect(frenchTexts()).toEqual([]);
      await userEvent.keyboard('{Escape}');
      await userEvent.click(screen.getByTestId('clean-all'));
    },
  ],
  [
    'the large-file tab and its question',
    () => render(<Cleaner />),
    async () => {
      await userEvent.click(screen.getByTestId('cleaner-tab-large-files'));
      await userEvent.click(screen.getByTestId('large-files-search'));
      await userEvent.click(await screen.findByTestId('large-file-check-0'));
      await userEvent.click(screen.getByTestId('large-files-delete'));
    },
  ],
  [
    'the browser screen and its question',
    () => render(<Browser />),
    async () => {
      await userEvent.click(screen.getByTestId('browser-scan'));
      await userEvent.click(await screen.findByTestId('browser-clean-all'));
    },
  ],
  [
    'the malware screen, its results and question',
    () => render(<Malware />),
    async () => {
      await userEvent.click(await screen.findByTestId('malware-mode-custom'));
      expect(await screen.findByTestId('malware-signature-warning')).toHaveTextContent('Signatures are 13 days old');
      await userEvent.click(screen.getByTestId('malware-mode-quick'));
      await userEvent.click(screen.getByTestId('malware-scan'));
      await userEvent.click(await screen.findByTestId('malware-result-check-0'));
      expect(frenchTexts()).toEqual([]);
      await userEvent.click(screen.getByTestId('malware-delete'));
    },
  ],
  [
    'the quarantine',
    () => render(<Malware />),
    async () => {
      await userEvent.click(await screen.findByTestId('malware-tab-quarantine'));
      await userEvent.click(await screen.findByTestId('quarantine-delete-0'));
    },
  ],
  [
    'the optimizer and its kill question',
    () => render(<Optimizer />),
    async () => {
      await userEvent.click(await screen.findByTestId('optimizer-hog-kill-0'));
    },
  ],
  [
    'the optimizer and its question before a startup program is switched off',
    () => render(<Optimizer />),
    async () => {
      await userEvent.click(await screen.findByTestId('optimizer-startup-disable-0'));
    },
  ],
  [
    'the settings, both tabs',
    () => render(<Settings />),
    async () => {
      await userEvent.click(screen.getByTestId('settings-tab-help'));
      expect(frenchTexts()).toEqual([]);
      await userEvent.click(screen.getByTestId('settings-tab-general'));
      await userEvent.click(screen.getByTestId('settings-auto-scan'));
    },
  ],
  ['the help', () => render(<Help />), async () => {}],
  [
    'the duplicates, their question and outcome',
    () => render(<Duplicates />),
    async () => {
      await userEvent.click(screen.getByTestId('duplicates-search'));
      await screen.findByTestId('duplicates-group');
      await userEvent.click(screen.getByTestId('duplicates-apply'));
      expect(frenchTexts()).toEqual([]);
      await userEvent.click(screen.getByTestId('duplicates-confirm'));
      await screen.findByTestId('duplicates-outcome');
    },
  ],
  [
    'the disk map',
    () => render(<DiskMap />),
    async () => {
      await userEvent.click(screen.getByTestId('diskmap-scan'));
      await screen.findByTestId('diskmap-summary');
    },
  ],
];

describe('in English', () => {
  it.each(CASES)('%s show no French text', async (_, show, walk) => {
    localStorage.setItem('appLanguage', 'en');
    machine();
    show();
    await walk();
    await act(async () => {});
    expect(frenchTexts()).toEqual([]);
  });
});

describe('the language', () => {
  it.each([
    ['en', undefined, 'en'],
    ['fr', undefined, 'fr'],
    [undefined, 'en', 'en'],
    [undefined, 'fr', 'fr'],
    [undefined, undefined, 'fr'],
  ])('stored %s with the system saying %s: the document is %s', (stored, system, lang) => {
    if (stored) localStorage.setItem('appLanguage', stored);
    window.__brivantorSystemLanguage = system;
    fakeBridge({ analyze_disk_cmd: () => new Promise(() => {}) });
    render(<App />);
    expect(document.documentElement.lang).toBe(lang);
    expect(screen.getByTestId('nav-help')).toHaveTextContent(lang === 'en' ? 'Help' : 'Aide');
    delete window.__brivantorSystemLanguage;
  });
});
