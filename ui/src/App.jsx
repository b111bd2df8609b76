import { useEffect, useState } from 'react';
import { Frame } from './frame/Frame.jsx';
import { forgetSectionAfterReload, sectionAfterReload } from './frame/sectionAfterReload.js';
import { SCREENS, START_SECTION } from './screens.js';

export function App() {
  const [start] = useState(() => {
    const section = sectionAfterReload(START_SECTION);
    return SCREENS.some((screen) => screen.id === section) ? section : START_SECTION;
  });
  useEffect(forgetSectionAfterReload, []);
  return <Frame screens={SCREENS} start={start} />;
}
