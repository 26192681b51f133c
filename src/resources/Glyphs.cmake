# The buttons' glyphs: icons of the Silk set (Debian package famfamfam-silk, CC BY 3.0, by Mark
# James, famfamfam.com), compiled into the plug-in as Qt resources ":/glyphs/<icon>.png" from where
# the package installs them. The list holds the icons that Glyphs.cpp's table names.
set(ERP_GLYPH_DIR /usr/share/icons/silk/16x16 CACHE PATH "Folder of the Silk icons (Debian package famfamfam-silk)")
set(erp_glyphs
  page_white_add page_white_edit page_white_delete application_form_magnify printer door_out disk accept cancel find
  coins_add tag_blue_edit table_refresh add pencil delete magnifier
  database_save tick cross arrow_switch clock)
set(erp_glyph_files)
foreach(glyph IN LISTS erp_glyphs)
  set(file ${ERP_GLYPH_DIR}/${glyph}.png)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: install the Debian package famfamfam-silk (scripts/build.sh does)")
  endif()
  set_source_files_properties(${file} PROPERTIES QT_RESOURCE_ALIAS ${glyph}.png)
  list(APPEND erp_glyph_files ${file})
endforeach()
qt_add_resources(classificacao_fiscal_core glyphs PREFIX /glyphs FILES ${erp_glyph_files})
