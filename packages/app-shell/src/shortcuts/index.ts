export * from "./bindingTypes";
export * from "./bindings";
export * from "./commands";
export * from "./dispatcher";
export * from "./shortcutPresets";
export * from "./useCommand";
export * from "./useKeyboardShortcuts";
export { ShortcutRoot } from "./ShortcutRoot";
