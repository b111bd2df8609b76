import { Frame } from './frame/Frame.jsx';
import { SCREENS, START_SECTION } from './screens.js';

export function App() {
  return <Frame screens={SCREENS} start={START_SECTION} />;
}
