import { ScreenTitle } from '../shell/ScreenTitle.jsx';

export function Optimizer() {
  return <ScreenTitle titleKey="optimizer.title" subtitleKey="optimizer.subtitle" />;
}
