// The zoom, the mode and the layer count under the viewport.
import type { Tool } from './types';
import './viewport-pills.css';

interface StatusBarProps {
  zoom: number;
  tool: Tool;
  inpainting: boolean;
  layerCount: number;
}

const modeText = (tool: Tool, inpainting: boolean): string =>
  tool === 'brush' && inpainting ? '重绘模式' : tool === 'pan' ? '平移模式' : '选择模式';

export function StatusBar({ zoom, tool, inpainting, layerCount }: StatusBarProps) {
  return (
    <div className="canvas-status" onPointerDown={(e) => e.stopPropagation()}>
      <span className="canvas-status__zoom">{Math.round(zoom * 100)}%</span>
      <span className="canvas-status__sep" />
      <span>{modeText(tool, inpainting)}</span>
      <span className="canvas-status__sep" />
      <span>{layerCount} 图层</span>
    </div>
  );
}
