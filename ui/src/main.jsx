import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installEventReceiver } from './shell/bridge.js';
import { App } from './App.jsx';
import { askFirstFigures } from './dashboard/firstFigures.js';
import './index.css';

installEventReceiver();
askFirstFigures();

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
