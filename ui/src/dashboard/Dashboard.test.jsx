import { describe, expect, it, vi } from 'vitest';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Dashboard } from './Dashboard.jsx';
import { App } from '../App.jsx';
import { deferred, fakeBridge } from '../test/fakeBridge.js';
import { askFirstFigures } from './firstFigures.js';

const GB = 1024 ** 3;
const STATS = {
  total_size: 500 * GB,
  used_size: 380 * GB,
  free_size: 120 * GB,
  percentage_used: 76,
  large_files_count: 3,
  large_files_size: 1.5 * GB,
};

// Answers analyze_disk_cmd from a queue of deferred answers that the test settles by hand.
function queuedDisk(others = {}) {
  const answers = [];
  const bridge = fakeBridge({
    ...others,
    analyze_disk_cmd: () => {
      const answer = deferred();
      answers.push(answer);
      return answer.promise;
    },
  });
  return { bridge, answers };
}

const figure = (id) => screen.getByTestId(`${id}-value`).textContent;
const caption = (id) => screen.getByTestId(`${id}-caption`).textContent;

describe('dashboard', () => {
  it('shows the spinner while loading, then the four cards', async () => {
    const { answers } = queuedDisk();
    render(<Dashboard onNavigate={() => {}} />);
    expect(screen.getByTestId('dashboard-spinner')).toBeInTheDocument();
    expect(screen.queryByTestId('disk-usage')).toBeNull();

    await act(async () => answers[0].resolve(STATS));
    expect(screen.queryByTestId('dashboard-spinner')).toBeNull();
    expect(figure('disk-usage')).toBe('76.0%');
    expect(caption('disk-usage')).toBe('380 GB / 500 GB');
    expect(screen.getByTestId('disk-usage-bar').style.width).toBe('76%');
    expect(figure('free-space')).toBe('120 GB');
    expect(caption('free-space')).toBe('Disponible sur votre système');
    expect(figure('large-files')).toBe('3');
    expect(caption('large-files')).toBe('1.5 GB total');
    expect(figure('system-status')).toBe('Sain');
    expect(caption('system-status')).toBe('Tous les systèmes opérationnels');
  });

  it('shows zero figures as 0.0%, an empty bar and 0 B', async () => {
    fakeBridge({
      analyze_disk_cmd: () => ({
        total_size: 0,
        used_size: 0,
        free_size: 0,
        percentage_used: 0,
        large_files_count: 0,
        large_files_size: 0,
      }),
    });
    render(<Dashboard onNavigate={() => {}} />);
    await screen.findByTestId('disk-usage');
    expect(figure('disk-usage')).toBe('0.0%');
    expect(screen.getByTestId('disk-usage-bar').style.width).toBe('0%');
    expect(caption('disk-usage')).toBe('0 B / 0 B');
    expect(figure('free-space')).toBe('0 B');
    expect(caption('large-files')).toBe('0 B total');
  });

  it('on a first failed load shows the fixed banner, no cards, and the quick actions still work', async () => {
    fakeBridge({
      analyze_disk_cmd: () => {
        throw "Failed to get disk info: Impossible d'obtenir les informations du disque";
      },
    });
    const navigate = vi.fn();
    render(<Dashboard onNavigate={navigate} />);
    expect(await screen.findByTestId('dashboard-error')).toHaveTextContent('Failed to load stats');
    expect(screen.queryByTestId('dashboard-spinner')).toBeNull();
    expect(screen.queryByTestId('disk-usage')).toBeNull();

    await userEvent.click(screen.getByTestId('quick-optimize'));
    await userEvent.click(screen.getByTestId('quick-browserCache'));
    expect(navigate.mock.calls).toEqual([['optimizer'], ['cleaner']]);
  });

  it('keeps earlier figures under the banner when a refresh fails, and a later success clears it', async () => {
    const { answers } = queuedDisk();
    render(<Dashboard onNavigate={() => {}} />);
    await act(async () => answers[0].resolve(STATS));

    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    expect(screen.getByTestId('dashboard-spinner')).toBeInTheDocument();
    await act(async () => answers[1].reject('Impossible de trouver le répertoire home'));
    expect(screen.getByTestId('dashboard-error')).toHaveTextContent('Failed to load stats');
    expect(figure('free-space')).toBe('120 GB');

    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    await act(async () => answers[2].resolve({ ...STATS, free_size: 100 * GB }));
    expect(screen.queryByTestId('dashboard-error')).toBeNull();
    expect(figure('free-space')).toBe('100 GB');
  });

  it('shows the fixed text whatever form the failure takes on the way', async () => {
    fakeBridge({ analyze_disk_cmd: () => Promise.reject(new TypeError('x is undefined')) });
    render(<Dashboard onNavigate={() => {}} />);
    // The bridge hands every failure over as text, and core texts are not shown.
    expect(await screen.findByTestId('dashboard-error')).toHaveTextContent('Failed to load stats');
  });

  it('refreshed twice quickly, shows what the load that answers last returned', async () => {
    const { bridge, answers } = queuedDisk();
    render(<Dashboard onNavigate={() => {}} />);
    await act(async () => answers[0].resolve(STATS));

    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    expect(bridge.calls).toHaveLength(3);

    await act(async () => answers[2].resolve({ ...STATS, large_files_count: 9 }));
    expect(figure('large-files')).toBe('9');
    await act(async () => answers[1].resolve({ ...STATS, large_files_count: 7 }));
    expect(figure('large-files')).toBe('7');
  });

  it('the scan banner sets the session flag and goes to the malware section', async () => {
    fakeBridge({ analyze_disk_cmd: () => STATS });
    const navigate = vi.fn();
    render(<Dashboard onNavigate={navigate} />);
    await userEvent.click(screen.getByTestId('scan-banner'));
    expect(sessionStorage.getItem('autoScanMalware')).toBe('true');
    expect(navigate).toHaveBeenCalledWith('malware');
  });

  it('shows its texts in English when English is chosen', async () => {
    localStorage.setItem('appLanguage', 'en');
    fakeBridge({ analyze_disk_cmd: () => STATS });
    render(<Dashboard onNavigate={() => {}} />);
    await screen.findByTestId('disk-usage');
    expect(screen.getByText('System Overview')).toBeInTheDocument();
    expect(figure('system-status')).toBe('Healthy');
    expect(caption('large-files')).toBe('1.5 GB total');
    expect(screen.getByText('Scan now')).toBeInTheDocument();
    expect(screen.getByText('Scan for threats')).toBeInTheDocument();
  });
});

describe("dashboard's figures asked for before the first render", () => {
  it('shows figures already in on its first render and asks no second time', async () => {
    const bridge = fakeBridge({ analyze_disk_cmd: () => STATS });
    askFirstFigures();
    await act(async () => {});
    render(<Dashboard onNavigate={() => {}} />);
    expect(screen.queryByTestId('dashboard-spinner')).toBeNull();
    expect(figure('large-files')).toBe('3');
    await act(async () => {});
    expect(bridge.calls).toHaveLength(1);
  });

  it('waits for the early answer still on its way, and a refresh asks the core afresh', async () => {
    const { bridge, answers } = queuedDisk();
    askFirstFigures();
    render(<Dashboard onNavigate={() => {}} />);
    expect(screen.getByTestId('dashboard-spinner')).toBeInTheDocument();
    await act(async () => answers[0].resolve(STATS));
    expect(figure('free-space')).toBe('120 GB');
    expect(bridge.calls).toHaveLength(1);

    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    await act(async () => answers[1].resolve({ ...STATS, free_size: 100 * GB }));
    expect(figure('free-space')).toBe('100 GB');
    expect(bridge.calls).toHaveLength(2);
  });

  it('shows the failure of the early answer as a failed load', async () => {
    const bridge = fakeBridge({
      analyze_disk_cmd: () => {
        throw 'Impossible de trouver le répertoire home';
      },
    });
    askFirstFigures();
    render(<Dashboard onNavigate={() => {}} />);
    expect(await screen.findByTestId('dashboard-error')).toHaveTextContent('Failed to load stats');
    expect(bridge.calls).toHaveLength(1);
  });

  it('serves only the first dashboard: a later visit loads afresh', async () => {
    const { bridge, answers } = queuedDisk();
    askFirstFigures();
    render(<App />);
    await act(async () => answers[0].resolve(STATS));
    expect(figure('large-files')).toBe('3');
    await userEvent.click(screen.getByTestId('nav-settings'));
    await userEvent.click(screen.getByTestId('nav-dashboard'));
    expect(screen.getByTestId('dashboard-spinner')).toBeInTheDocument();
    expect(bridge.calls).toHaveLength(2);
  });
});

// The nearest element, from the figure up to the document, drawn fully transparent.
function hiddenBy(element) {
  for (let node = element; node; node = node.parentElement) {
    if (getComputedStyle(node).opacity === '0') return node;
  }
  return null;
}

describe('figures shown at once', () => {
  it.each([
    ['already in when the window opens', true],
    ['arriving after the spinner', false],
  ])('are visible on the render that first shows them, %s', async (_, early) => {
    const { answers } = queuedDisk();
    if (early) {
      askFirstFigures();
      await act(async () => answers[0].resolve(STATS));
    }
    render(<App />);
    if (!early) await act(async () => answers[0].resolve(STATS));
    for (const id of ['disk-usage', 'free-space', 'large-files', 'system-status']) {
      expect(hiddenBy(screen.getByTestId(`${id}-value`))).toBeNull();
    }
  });

  it('the cards still appear at once after a refresh', async () => {
    const { answers } = queuedDisk();
    render(<Dashboard onNavigate={() => {}} />);
    await act(async () => answers[0].resolve(STATS));
    await userEvent.click(screen.getByTestId('dashboard-refresh'));
    await act(async () => answers[1].resolve(STATS));
    expect(hiddenBy(screen.getByTestId('large-files-value'))).toBeNull();
  });
});

describe('dashboard in the frame', () => {
  it('drops an answer that arrives after the screen was left and loads afresh on return', async () => {
    const { bridge, answers } = queuedDisk();
    const error = vi.spyOn(console, 'error');
    render(<App />);
    await userEvent.click(screen.getByTestId('nav-settings'));
    await act(async () => answers[0].resolve(STATS));
    expect(screen.queryByTestId('disk-usage')).toBeNull();

    await userEvent.click(screen.getByTestId('nav-dashboard'));
    expect(bridge.calls).toHaveLength(2);
    expect(screen.getByTestId('dashboard-spinner')).toBeInTheDocument();
    expect(error).not.toHaveBeenCalled();
  });

  it('the quick actions switch sections and start nothing', async () => {
    const { bridge } = queuedDisk();
    render(<App />);
    await userEvent.click(screen.getByTestId('quick-cleanTemp'));
    expect(screen.getByTestId('header-title')).toHaveTextContent('Cleaner');
    expect(
      await screen.findByText("Nettoyez les fichiers inutiles et libérez de l'espace disque", {}, { timeout: 5000 }),
    ).toBeInTheDocument();
    expect(bridge.calls.map((c) => c.cmd)).toEqual(['analyze_disk_cmd']);
  });

  it('the scan banner leads to the malware screen and starts the quick scan there, once', async () => {
    const { bridge } = queuedDisk({
      is_clamav_available_cmd: () => true,
      get_clamav_info_cmd: () => ({ is_ready: true, signatures_loaded: 10, version: '1' }),
      get_home_dir_cmd: () => '/home/u',
      clamav_scan_directory_cmd: () => [],
    });
    render(<App />);
    await userEvent.click(screen.getByTestId('scan-banner'));
    await waitFor(() => expect(screen.getByTestId('header-title')).toHaveTextContent('Malware'));
    const scans = () => bridge.calls.filter((call) => call.cmd === 'clamav_scan_directory_cmd');
    await waitFor(() => expect(scans()).toHaveLength(1), { timeout: 5000 });
    expect(scans()[0].args).toEqual({ rootPath: '/home/u', recursive: true, maxFiles: 20000, smartScan: true });
    // A later visit of the malware screen waits for the user.
    await userEvent.click(screen.getByTestId('nav-dashboard'));
    await userEvent.click(screen.getByTestId('nav-malware'));
    await screen.findByTestId('malware-scan', {}, { timeout: 5000 });
    expect(scans()).toHaveLength(1);
  });
});
