import { ScreenTitle } from '../shell/ScreenTitle.jsx';

export function Cleaner() {
  return <ScreenTitle titleKey="cleaner.title" subtitleKey="cleaner.subtitle" />;
}
