import { Frame } from './shell/Frame.jsx';
import { SCREENS } from './screens.js';

export function App() {
  return <Frame screens={SCREENS} />;
}
