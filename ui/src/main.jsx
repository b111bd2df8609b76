import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installEventReceiver } from './frame/bridge.js';
import { App } from './App.jsx';
import { askFirstFigures, firstFiguresIn } from './dashboard/firstFigures.js';
import './index.css';

const FIRST_FIGURES_WAIT_MS = 150;

installEventReceiver();
askFirstFigures();
// The window computed the figures while the page loaded; they are normally in within milliseconds.
// (Waiting through a promise rather than at the top level keeps the screens' shared modules in
// this script instead of split into scripts of their own.)
firstFiguresIn(FIRST_FIGURES_WAIT_MS).then(() =>
  createRoot(document.getElementById('root')).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
);
