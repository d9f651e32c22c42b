import type {
  ContentModelFormatContainerFormat,
  DomToModelOption,
  FormatApplier,
  FormatParser,
  ModelToDomOption,
} from "roosterjs-content-model-types";

/**
 * The editor's content model keeps only the formats it knows, so a block's
 * classes and a quote's citation type would vanish on the first edit. The
 * application marks its own blocks with classes of its namespace (where a
 * quote begins, its attribution line) and mail marks quoted text with
 * `type="cite"`: both are carried through the model here, on the block's own
 * format ("container" formats are not inherited by the blocks inside).
 */
interface KeptMarkup {
  keptClasses?: string;
  citeType?: "cite";
}

const OWN_CLASS = /^corvanta-[a-z0-9-]+$/i;

const readKeptMarkup: FormatParser<ContentModelFormatContainerFormat> = (format, element) => {
  const kept = format as KeptMarkup;
  const classes = Array.from(element.classList).filter((name) => OWN_CLASS.test(name));
  if (classes.length > 0) kept.keptClasses = classes.join(" ");
  else delete kept.keptClasses;
  if (element.tagName === "BLOCKQUOTE" && element.getAttribute("type")?.toLowerCase() === "cite")
    kept.citeType = "cite";
  else delete kept.citeType;
};

const writeKeptMarkup: FormatApplier<ContentModelFormatContainerFormat> = (format, element) => {
  const { keptClasses, citeType } = format as KeptMarkup;
  for (const name of keptClasses?.split(" ") ?? []) if (OWN_CLASS.test(name)) element.classList.add(name);
  if (citeType === "cite" && element.tagName === "BLOCKQUOTE") element.setAttribute("type", "cite");
};

export const keptMarkupFromDom: DomToModelOption = {
  additionalFormatParsers: { container: [readKeptMarkup] },
};

export const keptMarkupToDom: ModelToDomOption = {
  additionalFormatAppliers: { container: [writeKeptMarkup] },
};
