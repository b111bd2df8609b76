import { describe, expect, it, vi } from 'vitest';
import { OUTSIDE_WINDOW_ERROR, installEventReceiver, invoke, listen, listenerCount } from './bridge.js';
import { fakeBridge } from '../test/fakeBridge.js';

describe('invoke', () => {
  it('rejects with a clear text outside the window', async () => {
    await expect(invoke('analyze_disk_cmd')).rejects.toBe(OUTSIDE_WINDOW_ERROR);
  });

  it('sends the name and arguments and resolves with the answer', async () => {
    const bridge = fakeBridge({ find_large_files_cmd: ({ limit }) => [{ path: '/a', limit }] });
    await expect(invoke('find_large_files_cmd', { limit: 100 })).resolves.toEqual([{ path: '/a', limit: 100 }]);
    expect(bridge.postMessage).toHaveBeenCalledWith({ cmd: 'find_large_files_cmd', args: { limit: 100 } });
  });

  it('turns the JSON text of the answer back into the result', async () => {
    window.webkit = { messageHandlers: { brivantor: { postMessage: async () => '{"total_size":5,"x":null}' } } };
    await expect(invoke('analyze_disk_cmd')).resolves.toEqual({ total_size: 5, x: null });
    window.webkit = { messageHandlers: { brivantor: { postMessage: async () => '"/home/u"' } } };
    await expect(invoke('get_home_dir_cmd')).resolves.toBe('/home/u');
  });

  it('sends an empty argument object for a command without arguments', async () => {
    const bridge = fakeBridge({ get_home_dir_cmd: () => '/home/u' });
    await invoke('get_home_dir_cmd');
    expect(bridge.calls).toEqual([{ cmd: 'get_home_dir_cmd', args: {} }]);
  });

  it.each([
    ['an Error from the window', new Error('Impossible de trouver le répertoire home')],
    ['a plain text', 'Impossible de trouver le répertoire home'],
    ['an object with a message', { message: 'Impossible de trouver le répertoire home' }],
  ])('turns %s into the plain error text', async (_, failure) => {
    window.webkit = { messageHandlers: { brivantor: { postMessage: () => Promise.reject(failure) } } };
    await expect(invoke('analyze_disk_cmd')).rejects.toBe('Impossible de trouver le répertoire home');
  });

  it('rejects, not throws, when posting fails at once', async () => {
    window.webkit = {
      messageHandlers: {
        brivantor: {
          postMessage: () => {
            throw new TypeError('cannot clone');
          },
        },
      },
    };
    await expect(invoke('analyze_disk_cmd')).rejects.toBe('cannot clone');
  });
});

describe('listen', () => {
  it('hands each listener of the name an event object until it unsubscribes', () => {
    installEventReceiver();
    const first = vi.fn();
    const other = vi.fn();
    const stop = listen('scan-progress', first);
    const stopOther = listen('clean-scan-progress', other);

    window.__brivantorEvent('scan-progress', { filesScanned: 5, filesFound: 1 });
    expect(first).toHaveBeenCalledWith({ event: 'scan-progress', payload: { filesScanned: 5, filesFound: 1 } });
    expect(other).not.toHaveBeenCalled();

    stop();
    stop();
    window.__brivantorEvent('scan-progress', { filesScanned: 6, filesFound: 1 });
    expect(first).toHaveBeenCalledTimes(1);
    expect(listenerCount('scan-progress')).toBe(0);
    stopOther();
  });

  it('keeps delivering to other listeners when one throws', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const after = vi.fn();
    const stopBad = listen('junk-scan-progress', () => {
      throw new Error('boom');
    });
    const stopGood = listen('junk-scan-progress', after);
    window.__brivantorEvent('junk-scan-progress', { filesScanned: 1, junkFound: 0 });
    expect(after).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalled();
    stopBad();
    stopGood();
  });

  it('treats the same function subscribed twice as two subscriptions', () => {
    const handler = vi.fn();
    const stopA = listen('scan-progress', handler);
    const stopB = listen('scan-progress', handler);
    stopA();
    window.__brivantorEvent('scan-progress', {});
    expect(handler).toHaveBeenCalledTimes(1);
    stopB();
  });

  it('ignores events that nobody listens to', () => {
    installEventReceiver();
    expect(() => window.__brivantorEvent('clamav-scan-cancelled', { cancelled: true })).not.toThrow();
  });
});
