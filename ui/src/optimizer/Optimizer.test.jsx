import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { Optimizer } from './Optimizer.jsx';
import { LANGUAGE_KEY } from '../frame/settings.js';
import { deferred, fakeBridge } from '../test/fakeBridge.js';

const hog = (name, pid, memory_mb, memory_percent, access = 'own') => ({
  name,
  pid,
  memory_mb,
  memory_percent,
  access,
});
const program = (name, path) => ({ name, path, enabled: true, size: 0 });

const HOGS = [hog('firefox-esr', 4242, 812.34, 10.16), hog('code', 5151, 420.5, 5.26)];
const PROGRAMS = [program('agent', '/usr/bin/agent'), program('tray', '/usr/bin/tray'), program('agent', '/opt/agent')];
const FIGURES = { cpu_usage: 12.34, memory_usage: 56.78, disk_usage: 80 };

// A machine whose answers can each be replaced; a command given a list answers its entries in
// turn and keeps repeating the last.
function core(overrides = {}) {
  const turns = (answers) => {
    let next = 0;
    return () => {
      const answer = answers[Math.min(next++, answers.length - 1)];
      if (answer instanceof Error) throw answer.message;
      return typeof answer === 'function' ? answer() : answer;
    };
  };
  const { performance = [FIGURES], hogs = [HOGS], programs = [PROGRAMS], ...commands } = overrides;
  return fakeBridge({
    get_system_performance_cmd: turns(performance),
    get_memory_hogs_cmd: turns(hogs),
    get_startup_programs_cmd: turns(programs),
    kill_process_cmd: () => null,
    disable_startup_program_cmd: () => null,
    enable_startup_program_cmd: () => null,
    ...commands,
  });
}

const commands = (bridge) => bridge.calls.map((call) => call.cmd);
const count = (bridge, cmd) => commands(bridge).filter((name) => name === cmd).length;
const value = (id) => screen.getByTestId(`optimizer-gauge-${id}-value`).textContent;
const hogRows = () => screen.queryAllByTestId(/^optimizer-hog-\d+$/);
const startupButtons = () => screen.queryAllByTestId(/^optimizer-startup-disable-\d+$/);

let log;
let error;
beforeEach(() => {
  log = vi.spyOn(console, 'log').mockImplementation(() => {});
  error = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function arrive() {
  const view = render(<Optimizer />);
  await screen.findByTestId('optimizer-hog-0');
  await screen.findByTestId('optimizer-startup-0');
  return view;
}

describe('arrival', () => {
  it('asks for the three loads at once, with no arguments, and shows zeros until the figures come', async () => {
    const figures = deferred();
    const bridge = core({ performance: [() => figures.promise] });
    render(<Optimizer />);
    expect(commands(bridge).sort()).toEqual([
      'get_memory_hogs_cmd',
      'get_startup_programs_cmd',
      'get_system_performance_cmd',
      'window_processes',
    ]);
    expect(bridge.calls.every((call) => Object.keys(call.args).length === 0)).toBe(true);
    expect(['cpu', 'memory', 'disk'].map(value)).toEqual(['0.0%', '0.0%', '0.0%']);
    expect(screen.getByTestId('optimizer-hogs-spinner')).toBeInTheDocument();
    expect(screen.getByTestId('optimizer-startup-spinner')).toBeInTheDocument();
    expect(screen.getByTestId('optimizer-refresh')).toHaveTextContent('Chargement...');
    expect(screen.getByTestId('optimizer-hogs-refresh')).toHaveTextContent('Chargement...');
    expect(screen.getByTestId('optimizer-hogs-refresh')).toBeDisabled();

    await act(async () => figures.resolve(FIGURES));
    expect(['cpu', 'memory', 'disk'].map(value)).toEqual(['12.3%', '56.8%', '80.0%']);
    expect(log).toHaveBeenCalledWith('Performance data received:', FIGURES);
  });

  it('colours each bar by its figure', async () => {
    core({ performance: [{ cpu_usage: 49.9, memory_usage: 50, disk_usage: 75 }] });
    await arrive();
    const bar = (id) => screen.getByTestId(`optimizer-gauge-${id}-bar`);
    expect(bar('cpu')).toHaveClass('from-green-500', 'to-emerald-500');
    expect(bar('memory')).toHaveClass('from-yellow-500', 'to-orange-500');
    expect(bar('disk')).toHaveClass('from-red-500', 'to-pink-500');
  });

  it('keeps working when the core cannot compute a figure', async () => {
    core({ performance: [{ cpu_usage: 3, memory_usage: null, disk_usage: null }] });
    await arrive();
    expect(['cpu', 'memory', 'disk'].map(value)).toEqual(['3.0%', '—', '—']);
  });

  it('lists hogs and startup programs in the core order with their figures and texts', async () => {
    core();
    await arrive();
    const [first, second] = hogRows();
    expect(first).toHaveAttribute('data-pid', '4242');
    expect(first).toHaveTextContent('firefox-esr');
    expect(first).toHaveTextContent('PID: 4242');
    expect(first).toHaveTextContent('812.3 MB');
    expect(first).toHaveTextContent('10.2%');
    expect(within(second).getByTestId('optimizer-hog-kill-1')).toHaveTextContent('Terminer');

    const row = screen.getByTestId('optimizer-startup-1');
    expect(row).toHaveTextContent('tray');
    expect(row).toHaveTextContent('/usr/bin/tray');
    // A size of 0 B says nothing: it is not shown.
    expect(row).not.toHaveTextContent('Size');
    expect(startupButtons().map((button) => button.textContent)).toEqual(['Désactiver', 'Désactiver', 'Désactiver']);
    expect(screen.getByText('Optimiseur Système')).toBeInTheDocument();
    expect(screen.getByText('Actualiser')).toBeInTheDocument();
    expect(screen.getByText("Conseils d'Optimisation")).toBeInTheDocument();
    expect(screen.getAllByText('✓')).toHaveLength(6);
  });

  it('says so when a list is empty', async () => {
    core({ hogs: [[]], programs: [[]] });
    render(<Optimizer />);
    expect(await screen.findByTestId('optimizer-hogs-empty')).toHaveTextContent(
      'Aucune application gourmande détectée',
    );
    expect(await screen.findByTestId('optimizer-startup-empty')).toHaveTextContent(
      'Aucun programme au démarrage trouvé',
    );
  });

  it('shows the English texts when English is chosen', async () => {
    window.localStorage.setItem(LANGUAGE_KEY, 'en');
    core({ hogs: [[]] });
    render(<Optimizer />);
    expect(await screen.findByText('No memory hogs detected')).toBeInTheDocument();
    expect(screen.getByText('System Optimizer')).toBeInTheDocument();
    expect(screen.getByText('Monitor memory hogs and kill unnecessary processes to free RAM')).toBeInTheDocument();
  });
});

describe('load failures', () => {
  it('go to the console only, and a later failure keeps what is shown', async () => {
    const bridge = core({
      hogs: [HOGS, new Error('tasklist failed')],
      programs: [PROGRAMS, new Error('Failed to get startup programs')],
    });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-hogs-refresh'));
    await userEvent.click(screen.getByTestId('optimizer-refresh'));
    await screen.findByText('Actualiser');
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(2);
    expect(count(bridge, 'get_startup_programs_cmd')).toBe(2);
    expect(error).toHaveBeenCalledWith('Error loading memory hogs:', 'tasklist failed');
    expect(error).toHaveBeenCalledWith('Error loading programs:', 'Failed to get startup programs');
    expect(hogRows()).toHaveLength(2);
    expect(startupButtons()).toHaveLength(3);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a first failure leaves the empty lists and the zero gauges', async () => {
    core({ performance: [new Error('no memory')], hogs: [new Error('x')], programs: [new Error('y')] });
    render(<Optimizer />);
    await screen.findByTestId('optimizer-hogs-empty');
    await screen.findByTestId('optimizer-startup-empty');
    expect(value('memory')).toBe('0.0%');
    expect(error).toHaveBeenCalledWith('Error loading performance:', 'no memory');
  });
});

describe('refresh', () => {
  it('reloads the figures every 30 seconds and keeps the last figures when a load fails', async () => {
    vi.useFakeTimers();
    const bridge = core({
      performance: [FIGURES, { cpu_usage: 90, memory_usage: 60, disk_usage: 80 }, new Error('gone')],
    });
    render(<Optimizer />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(value('cpu')).toBe('12.3%');

    await act(() => vi.advanceTimersByTimeAsync(29_999));
    expect(count(bridge, 'get_system_performance_cmd')).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(count(bridge, 'get_system_performance_cmd')).toBe(2);
    expect(value('cpu')).toBe('90.0%');

    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(count(bridge, 'get_system_performance_cmd')).toBe(3);
    expect(value('cpu')).toBe('90.0%');
    expect(error).toHaveBeenCalledWith('Error loading performance:', 'gone');
    // The timer reloads the figures only.
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(1);
    expect(count(bridge, 'get_startup_programs_cmd')).toBe(1);
  });

  it('applies figures as they arrive, so a later answer replaces an earlier one', async () => {
    vi.useFakeTimers();
    const slow = deferred();
    core({ performance: [() => slow.promise, { cpu_usage: 40, memory_usage: 1, disk_usage: 1 }] });
    render(<Optimizer />);
    await act(() => vi.advanceTimersByTimeAsync(30_000));
    expect(value('cpu')).toBe('40.0%');
    await act(async () => slow.resolve({ cpu_usage: 7, memory_usage: 1, disk_usage: 1 }));
    expect(value('cpu')).toBe('7.0%');
  });

  it('the header button reloads the startup programs only, and the list buttons the hogs only', async () => {
    const bridge = core({ hogs: [HOGS, [hog('java', 77, 900, 11)]] });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-refresh'));
    await screen.findByText('Actualiser');
    expect(count(bridge, 'get_startup_programs_cmd')).toBe(2);
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(1);

    await userEvent.click(screen.getByTestId('optimizer-hogs-refresh'));
    await screen.findByText('java');
    expect(hogRows()).toHaveLength(1);
    expect(count(bridge, 'get_startup_programs_cmd')).toBe(2);
    expect(count(bridge, 'get_system_performance_cmd')).toBe(1);
  });
});

describe('ending a process', () => {
  it('asks first and calls nothing when declined', async () => {
    const bridge = core();
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-hog-kill-1'));
    expect(screen.getByTestId('optimizer-kill-question')).toHaveTextContent(
      'Voulez-vous vraiment terminer « code » (PID : 5151) ?',
    );
    await userEvent.click(screen.getByTestId('optimizer-kill-cancel'));
    expect(screen.queryByTestId('optimizer-kill-confirmation')).toBeNull();
    expect(commands(bridge)).not.toContain('kill_process_cmd');
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(1);
  });

  it('ends the row pid when confirmed and then reloads the hogs', async () => {
    const bridge = core({ hogs: [HOGS, [HOGS[0]]] });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-hog-kill-1'));
    await userEvent.click(screen.getByTestId('optimizer-kill-confirm'));
    await screen.findByText('Actualiser la liste');
    expect(bridge.calls.filter((c) => c.cmd === 'kill_process_cmd').map((c) => c.args)).toEqual([{ pid: 5151 }]);
    const afterKill = commands(bridge).slice(commands(bridge).indexOf('kill_process_cmd'));
    expect(afterKill).toEqual(['kill_process_cmd', 'get_memory_hogs_cmd']);
    expect(hogRows()).toHaveLength(1);
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('reports a failure in an alert with the core text and does not reload', async () => {
    const bridge = core({
      kill_process_cmd: () => {
        throw 'Failed to kill process';
      },
    });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-hog-kill-0'));
    await userEvent.click(screen.getByTestId('optimizer-kill-confirm'));
    expect(await screen.findByTestId('optimizer-kill-error-text')).toHaveTextContent(
      "Le processus n'a pas pu être terminé : échec de l'arrêt",
    );
    expect(error).toHaveBeenCalledWith('Error killing process:', "échec de l'arrêt");
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(1);
    expect(hogRows()).toHaveLength(2);
    await userEvent.click(screen.getByTestId('optimizer-kill-error-close'));
    expect(screen.queryByTestId('optimizer-kill-error')).toBeNull();
  });
});

describe('switching a startup program off and on', () => {
  const disableButtons = () => screen.queryAllByTestId(/^optimizer-startup-disable-\d+$/);
  const enableButtons = () => screen.queryAllByTestId(/^optimizer-startup-enable-\d+$/);

  it('asks first, naming the entry; once confirmed every row of the name is off and offers Enable', async () => {
    const bridge = core();
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-startup-disable-2'));
    expect(screen.getByTestId('optimizer-disable-confirmation-sentence')).toHaveTextContent(
      '« agent » ne sera plus lancé à votre connexion. Vous pourrez le réactiver ici.',
    );
    await userEvent.click(screen.getByTestId('optimizer-disable-cancel'));
    expect(commands(bridge)).not.toContain('disable_startup_program_cmd');

    await userEvent.click(screen.getByTestId('optimizer-startup-disable-2'));
    await userEvent.click(screen.getByTestId('optimizer-disable-confirm'));
    await screen.findAllByText('Désactivé');
    expect(bridge.calls.filter((c) => c.cmd === 'disable_startup_program_cmd').map((c) => c.args)).toEqual([
      { name: 'agent' },
    ]);
    expect(enableButtons().map((button) => button.dataset.testid)).toEqual([
      'optimizer-startup-enable-0',
      'optimizer-startup-enable-2',
    ]);
    expect(screen.getByTestId('optimizer-startup-enable-0')).toHaveAccessibleName('Activer agent');
    expect(screen.getByTestId('optimizer-startup-off-0')).toHaveTextContent('Désactivé');
    expect(count(bridge, 'get_startup_programs_cmd')).toBe(1);
  });

  it('keeps switched-off entries listed after Refresh, and Enable switches them back on', async () => {
    const off = PROGRAMS.map((p) => (p.name === 'agent' ? { ...p, enabled: false } : p));
    const bridge = core({ programs: [PROGRAMS, off] });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-refresh'));
    await screen.findByTestId('optimizer-startup-enable-0');
    expect(disableButtons()).toHaveLength(1);

    await userEvent.click(screen.getByTestId('optimizer-startup-enable-0'));
    await screen.findByTestId('optimizer-startup-disable-0');
    expect(bridge.calls.filter((c) => c.cmd === 'enable_startup_program_cmd').map((c) => c.args)).toEqual([
      { name: 'agent' },
    ]);
    expect(enableButtons()).toHaveLength(0);
    expect(screen.queryByTestId('optimizer-disable-confirmation')).toBeNull();
  });

  it('marks pieces of the desktop, and their question says what may stop working and who keeps it', async () => {
    core({
      programs: [
        [
          {
            ...program('at-spi-dbus-bus', '/usr/libexec/at-spi-bus-launcher'),
            display_name: 'AT-SPI D-Bus Bus',
            system_wide: true,
            desktop_service: true,
          },
          program('tray', '/usr/bin/tray'),
        ],
      ],
    });
    render(<Optimizer />);
    await screen.findByTestId('optimizer-startup-0');
    expect(screen.getByTestId('optimizer-startup-desktop-0')).toHaveTextContent('Élément du bureau');
    expect(screen.queryByTestId('optimizer-startup-desktop-1')).toBeNull();
    await userEvent.click(screen.getByTestId('optimizer-startup-disable-0'));
    const dialog = screen.getByTestId('optimizer-disable-confirmation');
    expect(dialog).toHaveTextContent('« AT-SPI D-Bus Bus » fait partie de votre bureau');
    expect(dialog).toHaveTextContent('Il reste actif pour les autres utilisateurs de cet ordinateur.');
    expect(screen.getByTestId('optimizer-disable-confirm')).toHaveTextContent('Désactiver quand même');
  });

  it('leaves the row on when the core fails, telling only the console', async () => {
    core({
      disable_startup_program_cmd: ({ name }) => {
        throw `Failed to disable startup program: ${name}`;
      },
    });
    await arrive();
    await userEvent.click(screen.getByTestId('optimizer-startup-disable-1'));
    await userEvent.click(screen.getByTestId('optimizer-disable-confirm'));
    expect(error).toHaveBeenCalledWith('Error disabling program:', 'Failed to disable startup program: tray');
    expect(disableButtons()).toHaveLength(3);
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('leaving the screen', () => {
  it('stops the timer and drops the answers that arrive afterwards', async () => {
    vi.useFakeTimers();
    const figures = deferred();
    const hogs = deferred();
    const programs = deferred();
    const bridge = core({
      performance: [() => figures.promise],
      hogs: [() => hogs.promise],
      programs: [() => programs.promise],
    });
    const view = render(<Optimizer />);
    view.unmount();
    await act(async () => {
      figures.resolve(FIGURES);
      hogs.reject('late');
      programs.resolve(PROGRAMS);
      await vi.advanceTimersByTimeAsync(120_000);
    });
    expect(count(bridge, 'get_system_performance_cmd')).toBe(1);
    expect(log).not.toHaveBeenCalled();
    expect(error).not.toHaveBeenCalled();
  });

  it('does not report a kill that fails after the screen was left', async () => {
    const kill = deferred();
    const bridge = core({ kill_process_cmd: () => kill.promise });
    const view = await arrive();
    await userEvent.click(screen.getByTestId('optimizer-hog-kill-0'));
    await userEvent.click(screen.getByTestId('optimizer-kill-confirm'));
    view.unmount();
    await act(async () => kill.reject('Failed to kill process'));
    expect(error).not.toHaveBeenCalled();
    expect(count(bridge, 'get_memory_hogs_cmd')).toBe(1);
  });
});

describe('what the optimizer offers', () => {
  it("never offers to end Brivantor's own processes, which the window names", async () => {
    const bridge = core({
      hogs: [[hog('brivantor', 100, 300, 4), hog('WebKitWebProcess', 101, 250, 3), hog('firefox-esr', 4242, 800, 10)]],
      window_processes: () => [100, 101, 102],
    });
    render(<Optimizer />);
    await screen.findByTestId('optimizer-hog-0');
    await waitForRows(1);
    expect(hogRows().map((row) => row.dataset.pid)).toEqual(['4242']);
    expect(commands(bridge)).toContain('window_processes');
  });

  it("offers Kill only on the person's own processes; other users' and the session's are read-only", async () => {
    core({
      hogs: [
        [
          hog('Xorg', 700, 300, 4, 'session'),
          hog('postgres', 800, 250, 3, 'other_user'),
          hog('firefox-esr', 4242, 200, 2),
        ],
      ],
    });
    render(<Optimizer />);
    await screen.findByTestId('optimizer-hog-0');
    expect(screen.queryAllByTestId(/^optimizer-hog-kill-\d+$/).map((b) => b.dataset.testid)).toEqual([
      'optimizer-hog-kill-2',
    ]);
    expect(screen.getByTestId('optimizer-hog-readonly-0')).toHaveTextContent('Nécessaire à votre session');
    expect(screen.getByTestId('optimizer-hog-readonly-1')).toHaveTextContent('Autre utilisateur');
  });

  it('names startup entries as people know them and marks those of every user', async () => {
    core({
      programs: [
        [
          { ...program('org.example.Agent', '/usr/bin/agent'), display_name: 'Example Agent', system_wide: true },
          { ...program('tray', '/usr/bin/tray'), size: 2048 },
        ],
      ],
    });
    render(<Optimizer />);
    const first = await screen.findByTestId('optimizer-startup-0');
    expect(first).toHaveTextContent('Example Agent');
    expect(first).not.toHaveTextContent('org.example.Agent');
    expect(screen.getByTestId('optimizer-startup-system-0')).toHaveTextContent('Tous les utilisateurs');
    expect(screen.queryByTestId('optimizer-startup-system-1')).toBeNull();
    expect(screen.getByTestId('optimizer-startup-1')).toHaveTextContent('Taille : 2 KB');
  });

  it('the kill question keeps the keyboard: focus on Cancel, Tab stays inside, Escape closes and returns', async () => {
    core();
    render(<Optimizer />);
    const kill = await screen.findByTestId('optimizer-hog-kill-0');
    kill.focus();
    await userEvent.keyboard('{Enter}');
    const dialog = screen.getByRole('dialog');
    expect(dialog).toHaveAccessibleName('Terminer le processus ?');
    expect(screen.getByTestId('optimizer-kill-cancel')).toHaveFocus();
    await userEvent.tab();
    expect(screen.getByTestId('optimizer-kill-confirm')).toHaveFocus();
    await userEvent.tab();
    expect(screen.getByTestId('optimizer-kill-cancel')).toHaveFocus();
    await userEvent.tab({ shift: true });
    expect(screen.getByTestId('optimizer-kill-confirm')).toHaveFocus();
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(kill).toHaveFocus();
  });
});

async function waitForRows(n) {
  await act(async () => {});
  expect(hogRows()).toHaveLength(n);
}
