import { describe, expect, it } from 'vitest';
import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { GuardSection } from './GuardSection.jsx';
import { fakeBridge } from '../test/fakeBridge.js';

function guardCore(initial) {
  let state = { ...initial };
  return fakeBridge({
    get_guard_settings_cmd: () => state,
    set_guard_settings_cmd: (args) => {
      if (args.folders?.some((f) => !f.startsWith('/')))
        throw 'Dossier invalide (chemin absolu attendu): ' + args.folders.at(-1);
      state = { ...state, ...args, running: args.enabled, pid: args.enabled ? 42 : null };
      return state;
    },
  });
}

const OFF = { enabled: false, folders: ['/home/ana/Downloads'], action: 'quarantine', running: false, pid: null };

describe('downloads guard section', () => {
  it('turns the guard on through the core and shows it running', async () => {
    const bridge = guardCore(OFF);
    render(<GuardSection />);
    const box = await screen.findByTestId('guard-enabled');
    expect(box).not.toBeChecked();
    expect(screen.getByText('/home/ana/Downloads')).toBeInTheDocument();
    await userEvent.click(box);
    await waitFor(() => expect(screen.getByTestId('guard-enabled')).toBeChecked());
    expect(bridge.calls.at(-1)).toEqual({ cmd: 'set_guard_settings_cmd', args: { enabled: true } });
    expect(screen.getByTestId('guard-state')).toHaveTextContent('42');
  });

  it('chooses notify only and adds a folder; a refused folder shows the core’s words', async () => {
    const bridge = guardCore({ ...OFF, enabled: true, running: true, pid: 7 });
    render(<GuardSection />);
    await userEvent.selectOptions(await screen.findByTestId('guard-action'), 'notify');
    expect(bridge.calls.at(-1).args).toEqual({ enabled: true, action: 'notify' });
    await userEvent.type(screen.getByTestId('guard-folder'), '/data/in');
    await userEvent.click(screen.getByTestId('guard-add'));
    await waitFor(() => expect(screen.getByText('/data/in')).toBeInTheDocument());
    expect(bridge.calls.at(-1).args.folders).toEqual(['/home/ana/Downloads', '/data/in']);

    await userEvent.type(screen.getByTestId('guard-folder'), 'relative');
    await userEvent.click(screen.getByTestId('guard-add'));
    expect(await screen.findByTestId('guard-error')).toHaveTextContent('Dossier invalide');
  });

  it('shows the guard running only while its process runs: turned off, it reads stopped once it ended', async () => {
    let state = { ...OFF, enabled: true, running: true, pid: 42 };
    fakeBridge({
      get_guard_settings_cmd: () => state,
      // The guard ends only after it read its settings again: the answer still sees it running.
      set_guard_settings_cmd: (args) => (state = { ...state, ...args }),
    });
    render(<GuardSection refreshEvery={20} />);
    expect(await screen.findByTestId('guard-state')).toHaveTextContent('Active (processus 42)');
    await userEvent.click(screen.getByTestId('guard-enabled'));
    await waitFor(() => expect(screen.getByTestId('guard-enabled')).not.toBeChecked());
    expect(screen.getByTestId('guard-state')).toHaveTextContent('42');

    state = { ...state, running: false, pid: null };
    await waitFor(() => expect(screen.getByTestId('guard-state')).toHaveTextContent('Arrêtée'));
    expect(screen.getByTestId('guard-enabled')).not.toBeChecked();
  });

  it('a guard that ended by itself reads stopped while still turned on', async () => {
    let state = { ...OFF, enabled: true, running: true, pid: 9 };
    fakeBridge({ get_guard_settings_cmd: () => state });
    render(<GuardSection refreshEvery={20} />);
    expect(await screen.findByTestId('guard-state')).toHaveTextContent('9');
    state = { ...state, running: false, pid: null };
    await waitFor(() => expect(screen.getByTestId('guard-state')).not.toHaveTextContent('9'));
    expect(screen.getByTestId('guard-enabled')).toBeChecked();
  });
});
