import { ScreenTitle } from '../shell/ScreenTitle.jsx';

export function Browser() {
  return <ScreenTitle titleKey="browser.title" subtitleKey="browser.subtitle" />;
}
