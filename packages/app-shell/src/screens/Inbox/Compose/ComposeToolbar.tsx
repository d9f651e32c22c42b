import { useCallback, useEffect, useRef, useState, type CSSProperties } from "react";

import type { ComposeEditorCommand, ComposeEditorState } from "@corvanta/ui/editor";

import type { ComposeStyles } from "./composeStyles";
import { pickerOptions, PICKER_COMMANDS, type PickerKind } from "./toolbarOptions";

interface ToolSpec {
  label: string;
  glyph: string;
  command: ComposeEditorCommand;
  active?: keyof ComposeEditorState;
}

const BASIC_TOOLS: readonly ToolSpec[] = [
  { label: "Undo", glyph: "↶", command: "undo" },
  { label: "Redo", glyph: "↷", command: "redo" },
  { label: "Bold (⌘B)", glyph: "B", command: "bold", active: "isBold" },
  { label: "Italic (⌘I)", glyph: "I", command: "italic", active: "isItalic" },
  { label: "Underline (⌘U)", glyph: "U", command: "underline", active: "isUnderline" },
  { label: "Bullets", glyph: "•", command: "bullet", active: "isBullet" },
  { label: "Numbered list", glyph: "1.", command: "numbering", active: "isNumbering" },
];

const MORE_TOOLS: readonly ToolSpec[] = [
  { label: "Strikethrough", glyph: "S̶", command: "strikethrough", active: "isStrikeThrough" },
  { label: "Subscript", glyph: "x₂", command: "subscript", active: "isSubscript" },
  { label: "Superscript", glyph: "x²", command: "superscript", active: "isSuperscript" },
  { label: "Clear formatting", glyph: "T̸", command: "clearFormat" },
  { label: "Decrease indent", glyph: "⇤", command: "outdent" },
  { label: "Increase indent", glyph: "⇥", command: "indent" },
  { label: "Align left", glyph: "⯇", command: "alignLeft" },
  { label: "Align center", glyph: "≡", command: "alignCenter" },
  { label: "Align right", glyph: "⯈", command: "alignRight" },
  { label: "Justify", glyph: "☰", command: "alignJustify" },
  { label: "Quote", glyph: "❝", command: "blockquote", active: "isBlockQuote" },
];

export interface ComposeToolbarProps {
  styles: ComposeStyles;
  format: ComposeEditorState;
  runCommand: (command: ComposeEditorCommand, arg?: unknown) => void;
  onLink: () => void;
  onImage: () => void;
  onAttach: () => void;
  /** A picker opened or closed: the editor ignores the pointer while one is open. */
  onPickerOpenChange: (open: boolean) => void;
}

function PickerOverlay({
  styles,
  kind,
  onPick,
  onClose,
}: {
  styles: ComposeStyles;
  kind: PickerKind;
  onPick: (value: string) => void;
  onClose: () => void;
}) {
  const card = useRef<HTMLDivElement>(null);
  useEffect(() => {
    card.current?.querySelector<HTMLButtonElement>("button")?.focus();
    const onPointer = (event: PointerEvent) => {
      if (!card.current?.contains(event.target as Node)) onClose();
    };
    document.addEventListener("pointerdown", onPointer, true);
    return () => document.removeEventListener("pointerdown", onPointer, true);
  }, [onClose]);
  const swatches = kind === "textColor" || kind === "highlight";
  return (
    <div
      ref={card}
      role="menu"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          onClose();
        }
      }}
      style={{
        ...styles.card,
        top: "100%",
        left: 0,
        display: "flex",
        flexWrap: swatches ? "wrap" : "nowrap",
        flexDirection: swatches ? "row" : "column",
        width: swatches ? 180 : undefined,
        maxHeight: 280,
        overflowY: "auto",
      }}
    >
      {pickerOptions(kind).map((option) => (
        <button
          key={option.label}
          type="button"
          role="menuitem"
          aria-label={option.label}
          onClick={() => onPick(option.value)}
          style={
            swatches
              ? {
                  width: 24,
                  height: 24,
                  margin: 3,
                  borderRadius: 4,
                  border: "1px solid",
                  background: option.value,
                }
              : {
                  ...styles.quietButton,
                  textAlign: "left",
                  fontFamily: kind === "font" ? option.value : undefined,
                }
          }
        >
          {swatches ? null : option.label}
        </button>
      ))}
    </div>
  );
}

/** The formatting toolbar over the editor; more tools behind a toggle. */
export function ComposeToolbar(props: ComposeToolbarProps) {
  const { styles, format, runCommand, onPickerOpenChange } = props;
  const [expanded, setExpanded] = useState(false);
  const [picker, setPicker] = useState<PickerKind | null>(null);
  const openPicker = (kind: PickerKind | null) => {
    setPicker(kind);
    onPickerOpenChange(kind !== null);
  };
  const closePicker = useCallback(() => {
    setPicker(null);
    onPickerOpenChange(false);
  }, [onPickerOpenChange]);
  const toolStyle = (on: boolean): CSSProperties => ({
    ...styles.quietButton,
    minWidth: 28,
    padding: "2px 6px",
    fontWeight: on ? 700 : undefined,
    borderColor: on ? undefined : "transparent",
  });
  // Pressing a tool keeps the caret where it is in the editor.
  const keepFocus = { onMouseDown: (event: { preventDefault(): void }) => event.preventDefault() };
  const tool = (spec: ToolSpec) => {
    const on = spec.active ? format[spec.active] === true : false;
    return (
      <button
        key={spec.label}
        type="button"
        aria-label={spec.label}
        title={spec.label}
        aria-pressed={spec.active ? on : undefined}
        style={toolStyle(on)}
        {...keepFocus}
        onClick={() => runCommand(spec.command)}
      >
        {spec.glyph}
      </button>
    );
  };
  const pickerButton = (kind: PickerKind, label: string, text: string) => (
    <div style={{ position: "relative" }}>
      <button
        type="button"
        aria-label={label}
        aria-haspopup="menu"
        aria-expanded={picker === kind}
        style={toolStyle(false)}
        {...keepFocus}
        onClick={() => openPicker(picker === kind ? null : kind)}
      >
        {text}
      </button>
      {picker === kind && (
        <PickerOverlay
          styles={styles}
          kind={kind}
          onClose={closePicker}
          onPick={(value) => {
            closePicker();
            runCommand(PICKER_COMMANDS[kind], value);
          }}
        />
      )}
    </div>
  );
  const fontName =
    typeof format.fontName === "string" && format.fontName ? format.fontName.split(",")[0] : "";
  const fontSize =
    typeof format.fontSize === "string" && format.fontSize ? format.fontSize.replace(/pt$/, "") : "";
  return (
    <div role="toolbar" aria-label="Formatting" style={{ ...styles.row, flexWrap: "wrap", gap: 2 }}>
      {BASIC_TOOLS.map(tool)}
      <button
        type="button"
        aria-label="Link"
        title="Link"
        style={toolStyle(false)}
        {...keepFocus}
        onClick={props.onLink}
      >
        Link
      </button>
      <button
        type="button"
        aria-label="Attach file"
        title="Attach file"
        style={toolStyle(false)}
        {...keepFocus}
        onClick={props.onAttach}
      >
        Attach
      </button>
      <button
        type="button"
        aria-label={expanded ? "Hide formatting tools" : "Show all formatting tools"}
        aria-expanded={expanded}
        style={toolStyle(false)}
        onClick={() => setExpanded((open) => !open)}
      >
        {expanded ? "‹" : "…"}
      </button>
      {expanded && (
        <>
          {pickerButton("font", `Font: ${fontName || "Font"}`, fontName || "Font")}
          {pickerButton("size", `Size: ${fontSize || "14"}`, fontSize || "14")}
          {MORE_TOOLS.slice(0, 3).map(tool)}
          {pickerButton("textColor", "Text color", "A")}
          {pickerButton("highlight", "Highlight", "▰")}
          {MORE_TOOLS.slice(3).map(tool)}
          {pickerButton("spacing", "Line spacing", "↕")}
          <button
            type="button"
            aria-label="Image"
            title="Image"
            style={toolStyle(false)}
            {...keepFocus}
            onClick={props.onImage}
          >
            Image
          </button>
          <button
            type="button"
            aria-label="Table"
            title="Table"
            style={toolStyle(false)}
            {...keepFocus}
            onClick={() => runCommand("insertTable", { rows: 3, columns: 3 })}
          >
            ▦
          </button>
        </>
      )}
    </div>
  );
}
