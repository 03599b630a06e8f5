// The free canvas alone, on the site's own origin (the mock web service), starting with the
// layers a test put in window.__canvasLayers before the page loaded.
import { createRoot } from 'react-dom/client';
import { FreeCanvas, type CanvasLayer } from '../../../../web/src/components/canvas/FreeCanvas';
import '../../../../web/src/styles/theme.css';

const layers = (window as unknown as { __canvasLayers?: CanvasLayer[] }).__canvasLayers ?? [];

createRoot(document.getElementById('root')!).render(<FreeCanvas apiBase="" initialLayers={layers} />);
