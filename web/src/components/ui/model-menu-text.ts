// What a model menu's trigger shows while it has no chosen model, named once for every view's menu.
export const CHOOSE_MODEL = '选择模型';
export const NO_MODELS = '暂无可用模型';
export const LOADING_MODELS = '加载模型…';
// The chat header writes its loading text with three full stops.
export const LOADING_MODELS_DOTS = '加载模型...';
