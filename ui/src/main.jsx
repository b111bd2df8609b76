import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { installEventReceiver } from './shell/bridge.js';
import { App } from './App.jsx';
import './index.css';

installEventReceiver();

createRoot(document.getElementById('root')).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
