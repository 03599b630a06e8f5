// The sample project every visit of the view starts from.
import type { FileNode } from './file-tree';

const INDEX_TS = `// Pelkin 内置代码编辑器示例
// 一个小型 TypeScript 模块，展示语法高亮与模拟运行
interface PelkinConfig {
  name: string;
  version: string;
  features: string[];
}

const config: PelkinConfig = {
  name: 'Pelkin',
  version: '0.2.0',
  features: ['chat', 'work', 'image', 'canvas', 'code'],
};

export function getFeatureCount(): number {
  return config.features.length;
}

export function listFeatures(): string {
  return config.features.map((feature, index) => \`\${index + 1}. \${feature}\`).join('\\n');
}

console.log(\`\${config.name} v\${config.version}\`);
console.log(listFeatures());
`;

const UTILS_TS = `// 常用工具函数
export function debounce<T extends (...args: never[]) => void>(fn: T, wait: number): (...args: Parameters<T>) => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return (...args: Parameters<T>) => {
    clearTimeout(timer);
    timer = setTimeout(() => fn(...args), wait);
  };
}

export function formatDate(date: Date): string {
  return date.toLocaleDateString('zh-CN', { year: 'numeric', month: '2-digit', day: '2-digit' });
}

export function clamp(value: number, min: number, max: number): number {
  return Math.min(Math.max(value, min), max);
}
`;

const PACKAGE_JSON = `{
  "name": "pelkin-demo",
  "version": "0.2.0",
  "description": "Pelkin AI — 内置代码编辑器示例",
  "type": "module",
  "scripts": {
    "dev": "vite",
    "build": "vite build",
    "preview": "vite preview"
  },
  "dependencies": {
    "react": "^18.3.0",
    "react-dom": "^18.3.0"
  }
}
`;

const README_MD = `# Pelkin 内置代码编辑器

## 功能

- 语法高亮（支持 30+ 种语言）
- 智能补全
- 多标签页编辑
- 内置终端
- 文件树管理

## 快捷键

| 快捷键 | 功能 |
| --- | --- |
| Ctrl+S | 保存 |
| Ctrl+/ | 注释切换 |
| Ctrl+F | 查找 |
| Ctrl+H | 替换 |
| Alt+Shift+F | 格式化 |

点击左侧文件树中的文件即可打开编辑。
`;

export const DEMO_FILES: readonly FileNode[] = [
  {
    name: 'src',
    path: 'src',
    type: 'folder',
    children: [
      { name: 'index.ts', path: 'src/index.ts', type: 'file', language: 'typescript', content: INDEX_TS },
      { name: 'utils.ts', path: 'src/utils.ts', type: 'file', language: 'typescript', content: UTILS_TS },
    ],
  },
  { name: 'package.json', path: 'package.json', type: 'file', language: 'json', content: PACKAGE_JSON },
  { name: 'README.md', path: 'README.md', type: 'file', language: 'markdown', content: README_MD },
];
