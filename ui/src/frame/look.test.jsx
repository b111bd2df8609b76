import { describe, expect, it, vi } from 'vitest';
import { act, render, screen } from '@testing-library/react';
import { isDarkLook, lookAfterChange } from './look.js';
import { readStoredSettings } from './settings.js';
import { Frame } from './Frame.jsx';

function lookFor(stored) {
  if (stored === null) localStorage.removeItem('appSettings');
  else localStorage.setItem('appSettings', stored);
  return isDarkLook(readStoredSettings()) ? 'dark' : 'light';
}

describe('look rule', () => {
  it.each([
    [null, 'dark'],
    ['{"theme":"dark"}', 'dark'],
    ['{"theme":"light"}', 'light'],
    ['{"theme":"auto"}', 'light'],
    ['{"theme":"DARK"}', 'light'],
    ['{"language":"en"}', 'light'],
    ['not json', 'dark'],
    ['null', 'dark'],
    ['["dark"]', 'dark'],
    ['"dark"', 'dark'],
  ])('stored %s gives the %s look', (stored, look) => {
    expect(lookFor(stored)).toBe(look);
  });

  it('after a change, an unreadable record keeps the look and says so on the console', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    localStorage.setItem('appSettings', '{broken');
    expect(lookAfterChange()).toBeNull();
    expect(error).toHaveBeenCalled();
  });
});

const Plain = () => <p>screen</p>;
const screens = [
  { id: 'dashboard', group: 'main', labelKey: 'sidebar.dashboard', Icon: () => null, Screen: Plain },
  { id: 'settings', group: 'foot', labelKey: 'sidebar.settings', Icon: () => null, Screen: Plain },
];

function frameIsDark() {
  const root = document.documentElement.classList.contains('dark');
  const frame = screen.getByTestId('frame').classList.contains('dark');
  expect(root).toBe(frame);
  return root;
}

describe('frame look', () => {
  it('opens dark with empty storage and light with a light record', () => {
    const { unmount } = render(<Frame screens={screens} />);
    expect(frameIsDark()).toBe(true);
    unmount();
    localStorage.setItem('appSettings', '{"theme":"light"}');
    render(<Frame screens={screens} />);
    expect(frameIsDark()).toBe(false);
  });

  it('follows theme-changed and keeps its look when the record does not parse then', () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(<Frame screens={screens} />);
    localStorage.setItem('appSettings', JSON.stringify({ theme: 'auto' }));
    act(() => window.dispatchEvent(new Event('theme-changed')));
    expect(frameIsDark()).toBe(false);

    localStorage.setItem('appSettings', '{broken');
    act(() => window.dispatchEvent(new Event('theme-changed')));
    expect(frameIsDark()).toBe(false);

    localStorage.setItem('appSettings', JSON.stringify({ theme: 'dark' }));
    act(() => window.dispatchEvent(new Event('theme-changed')));
    expect(frameIsDark()).toBe(true);
  });
});
