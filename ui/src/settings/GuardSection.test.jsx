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
});
