import { describe, expect, it, vi } from 'vitest';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ProgressRing } from './ProgressRing.jsx';

describe('progress ring', () => {
  it.each([
    [0, '628', '0%'],
    [25, '471', '25%'],
    [66.6, '209.752', '67%'],
    [100, '0', '100%'],
  ])('at %d%% draws the arc with offset %s and shows %s', (percent, offset, text) => {
    const { container } = render(<ProgressRing percent={percent} />);
    const arc = container.querySelectorAll('circle')[1];
    expect(Number(arc.getAttribute('stroke-dashoffset'))).toBeCloseTo(Number(offset), 6);
    expect(arc).toHaveAttribute('stroke-dasharray', '628');
    expect(screen.getByTestId('progress-percent')).toHaveTextContent(text);
  });

  it('shows its line and a stop button that calls back', async () => {
    const onStop = vi.fn();
    render(<ProgressRing percent={10} label="Analyse en cours..." stopLabel="Arrêter l'analyse" onStop={onStop} />);
    expect(screen.getByText('Analyse en cours...')).toBeInTheDocument();
    await userEvent.click(screen.getByText("Arrêter l'analyse"));
    expect(onStop).toHaveBeenCalledTimes(1);
  });
});
