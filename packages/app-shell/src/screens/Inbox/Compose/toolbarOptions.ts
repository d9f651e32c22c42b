import type { ComposeEditorCommand } from "@corvanta/ui/editor";

export interface PickerOption {
  label: string;
  value: string;
}

export const FONT_OPTIONS: readonly PickerOption[] = [
  { label: "System", value: "" },
  ...[
    "Aptos",
    "Arial",
    "Calibri",
    "Cambria",
    "Comic Sans MS",
    "Courier New",
    "Georgia",
    "Helvetica",
    "Inter",
    "Times New Roman",
    "Verdana",
  ].map((name) => ({ label: name, value: name })),
];

export const SIZE_OPTIONS: readonly PickerOption[] = [
  9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 32, 36, 48, 72,
].map((size) => ({ label: String(size), value: `${size}pt` }));

export const TEXT_COLORS = [
  "#000000",
  "#1f1f1f",
  "#5b5b5b",
  "#9a9a9a",
  "#ffffff",
  "#b91c1c",
  "#ea580c",
  "#ca8a04",
  "#16a34a",
  "#0d9488",
  "#0284c7",
  "#2563eb",
  "#7c3aed",
  "#be185d",
  "#a16207",
] as const;

export const HIGHLIGHT_COLORS = [
  "transparent",
  "#fef08a",
  "#fdba74",
  "#fca5a5",
  "#bef264",
  "#86efac",
  "#67e8f9",
  "#a5b4fc",
  "#f0abfc",
  "#e5e7eb",
] as const;

export const LINE_SPACINGS: readonly PickerOption[] = ["1.0", "1.15", "1.5", "2.0", "2.5", "3.0"].map(
  (label) => ({
    label,
    value: String(Number(label)),
  }),
);

export type PickerKind = "font" | "size" | "textColor" | "highlight" | "spacing";

/** Which editor command each picker runs with the chosen value. */
export const PICKER_COMMANDS: Readonly<Record<PickerKind, ComposeEditorCommand>> = {
  font: "fontName",
  size: "fontSize",
  textColor: "textColor",
  highlight: "backgroundColor",
  spacing: "lineSpacing",
};

export function pickerOptions(kind: PickerKind): readonly PickerOption[] {
  switch (kind) {
    case "font":
      return FONT_OPTIONS;
    case "size":
      return SIZE_OPTIONS;
    case "textColor":
      return TEXT_COLORS.map((color) => ({ label: color, value: color }));
    case "highlight":
      return HIGHLIGHT_COLORS.map((color) => ({ label: color, value: color }));
    case "spacing":
      return LINE_SPACINGS;
  }
}
