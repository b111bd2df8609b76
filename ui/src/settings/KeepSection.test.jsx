import { describe, expect, it } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { KeepSection } from './KeepSection.jsx';
import { AllowedSection } from './AllowedSection.jsx';
import { KeepButton } from './KeepButton.jsx';
import { fakeBridge } from '../test/fakeBridge.js';

function keepBridge(entries = [], extra = {}) {
  const state = { entries: [...entries] };
  const bridge = fakeBridge({
    get_keep_list_cmd: () => ({ entries: state.entries, warning: null }),
    set_keep_list_cmd: ({ entries: next }) => {
      if (next.some((e) => !e.startsWith('/') && !e.startsWith('~'))) throw 'Chemin refusé';
      state.entries = next;
      return { entries: next, warning: null };
    },
    ...extra,
  });
  return { bridge, state };
}

describe('always keep', () => {
  it('adds a typed path and removes one, writing the whole list', async () => {
    const { state } = keepBridge(['/home/u/Projects']);
    render(<KeepSection />);
    expect(await screen.findByText('/home/u/Projects')).toBeInTheDocument();
    await userEvent.type(screen.getByTestId('keep-path'), '~/Music/**/*.flac');
    await userEvent.click(screen.getByTestId('keep-add'));
    expect(await screen.findByText('~/Music/**/*.flac')).toBeInTheDocument();
    expect(state.entries).toEqual(['/home/u/Projects', '~/Music/**/*.flac']);
    expect(screen.getByTestId('keep-path')).toHaveValue('');

    await userEvent.click(screen.getByTestId('keep-remove-0'));
    expect(await screen.findAllByTestId('keep-entry')).toHaveLength(1);
    expect(state.entries).toEqual(['~/Music/**/*.flac']);
  });

  it("shows the core's refusal and the warning of a damaged list", async () => {
    fakeBridge({
      get_keep_list_cmd: () => ({ entries: ['/srv'], warning: 'keep list is damaged; using the last list' }),
      set_keep_list_cmd: () => {
        throw 'Chemin refusé';
      },
    });
    render(<KeepSection />);
    expect(await screen.findByTestId('keep-warning')).toHaveTextContent('damaged');
    await userEvent.type(screen.getByTestId('keep-path'), 'relative');
    await userEvent.click(screen.getByTestId('keep-add'));
    expect(await screen.findByTestId('keep-error')).toHaveTextContent('Chemin refusé');
    expect(screen.getByTestId('keep-path')).toHaveValue('relative');
  });

  it('keeps a row of a list with one press', async () => {
    const { state } = keepBridge(['/a']);
    render(<KeepButton path="/home/u/big.iso" testId="keep-row" />);
    await userEvent.click(screen.getByTestId('keep-row'));
    expect(await screen.findByText('Conservé')).toBeInTheDocument();
    expect(screen.getByTestId('keep-row')).toBeDisabled();
    expect(state.entries).toEqual(['/a', '/home/u/big.iso']);
  });

  it('lists allowed detections and revokes one', async () => {
    let allowed = [
      { sha256: 'a'.repeat(64), size: 68, name: 'Eicar-Signature', path: '/home/u/eicar.com', allowed_at: '' },
    ];
    const bridge = fakeBridge({
      get_allowed_cmd: () => ({ allowed, warning: null }),
      remove_allowed_cmd: ({ sha256 }) => {
        allowed = allowed.filter((f) => f.sha256 !== sha256);
        return true;
      },
    });
    render(<AllowedSection />);
    expect(await screen.findByText('/home/u/eicar.com')).toBeInTheDocument();
    await userEvent.click(screen.getByTestId('allowed-revoke-0'));
    expect(await screen.findByTestId('allowed-empty')).toBeInTheDocument();
    expect(bridge.calls).toContainEqual({ cmd: 'remove_allowed_cmd', args: { sha256: 'a'.repeat(64) } });
  });
});
